/*
 * Runs one small dialog template through the platform layer's modal dialog calls under scripted
 * sessions, the batch behaviour and a terminal that reads its answers from a temporary file. A
 * test passes a Record as the dialog's init parameter; the procedure keeps it in the window's user
 * data, logs what it receives and, on OK, copies the button states into it. The value given to
 * end_dialog then comes back through dialog_box, and the test compares both. The fixture registers
 * the resources before it creates the owner window and undoes this in reverse order, and a test
 * that swaps the active driver puts the old one back.
 */
#include "platform/dialog.h"
#include "platform/lasterror.h"
#include "platform/resources.h"
#include "platform/terminaldriver.h"
#include "platform/testdriver.h"

#include <cstdio>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace
{

// The three radio ids run from 1001 to 1003 without a gap, because check_radio_button takes a
// first and a last id and treats what lies between as one set.
enum : int
{
    id_first = 1001,
    id_second = 1002,
    id_locked = 1003,
    id_flag = 1009,
    id_secret = 1011,
    id_label = 1005,
};

// The order here is the order in which describe_dialog prints the controls and the terminal
// numbers them, so moving a row changes expected texts below. cs::group on "First" opens the radio
// group that "Second" and "Locked" belong to. "Locked" starts disabled and "Secret" hidden so that
// refused clicks can be tested.
const ControlTemplate g_controls[] = {
    {id_ok, ControlKind::default_push_button, "OK", 100, 10, 50, 14, cs::tabstop},
    {id_cancel, ControlKind::push_button, "Cancel", 100, 28, 50, 14, cs::tabstop},
    {id_first, ControlKind::auto_radio_button, "First", 10, 10, 40, 10, cs::group},
    {id_second, ControlKind::auto_radio_button, "Second", 10, 22, 40, 10, 0},
    {id_static, ControlKind::group_box, "Kind", 5, 2, 60, 50, 0},
    {id_locked, ControlKind::auto_radio_button, "Locked", 10, 34, 40, 10, cs::disabled},
    {id_flag, ControlKind::auto_check_box, "Flag", 70, 10, 30, 10, cs::tabstop},
    {id_secret, ControlKind::auto_check_box, "Secret", 70, 22, 30, 10, cs::tabstop | cs::hidden},
    {id_label, ControlKind::static_text, "Static", 70, 40, 60, 10, 0},
};
// The size of 160 by 60 enters the expected position of the centred dialog, so the two must change
// together. The control count is computed from the array and follows it when rows are added.
const DialogTemplate g_dialogs[] = {
    {102, "Tiny", ds::modal_frame | ds::caption | ds::system_menu, 0, 0, 160, 60, "MS Sans Serif", 8,
     g_controls, sizeof g_controls / sizeof g_controls[0]},
};
// Id 3 is left out and id 4 is present but empty; load_string must give length 0 for both. SetUp
// passes the count 3 by hand, so a new row needs a new count there.
const StringResource g_strings[] = {{1, "Exports things"}, {2, "File Exporter"}, {4, ""}};
const VersionString g_version_strings[] = {{"InternalName", "QuorvExport"},
                                           {"OriginalFilename", "QuorvExport.dle"}};
// The closing 2 is the number of name and value pairs in g_version_strings.
const VersionResource g_version = {{3, 0, 0, 0}, {3, 0, 0, 0}, vft_dll, 0x0409, 0x04B0, g_version_strings, 2};

// Only the address is used: it is a unique handle for the module, and the value is never read.
int g_module_tag;
ModuleHandle const g_module = &g_module_tag;

// What the procedure saw and read when confirmed.
struct Record
{
    // For a command this holds the control id, not wm_command, so a click on "Flag" is logged as
    // id_flag. The init and close messages are logged under their own numbers.
    std::vector<unsigned> messages;
    // 9 is neither bst_unchecked nor bst_checked, so a state that the procedure never copied
    // cannot pass for a real one.
    unsigned first = 9, second = 9, locked = 9, flag = 9, secret = 9;
    std::intptr_t user_data = 0;
    // When true, wm_close ends the dialog with 7 and counts as handled; when false it is declined,
    // and a Cancel command follows.
    bool close_handled = false;
};

// Returning 1 means the message was handled, 0 leaves it to the default treatment. That matters
// most for wm_close, where 0 leads to a second message, the Cancel command.
std::intptr_t procedure(WindowHandle dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    // The user data is filled in by wm_initdialog, so the command and close cases rely on that
    // message having come first. For wm_initdialog itself the pointer read here is replaced from
    // lparam.
    Record* record = reinterpret_cast<Record*>(get_window_long_ptr(dialog, gwlp_userdata));
    switch (message)
    {
    case wm_initdialog:
        set_window_long_ptr(dialog, gwlp_userdata, lparam);
        record = reinterpret_cast<Record*>(lparam);
        record->messages.push_back(message);
        // The parent is the host window that dialog_box was given, which makes the resulting
        // position predictable.
        center_window(dialog, get_parent(dialog));
        // The template has no initial check marks, so this is what makes "First" the selected
        // radio button when nobody clicks anything.
        check_dlg_button(dialog, id_first, bst_checked);
        // Replaces the template's "Static" text. The thirteen characters are more than the
        // eight-byte buffer of the item test can hold, which is how truncation is shown there.
        set_dlg_item_text(dialog, id_label, "Num Verts: 12");
        return 1;
    case wm_command:
        // The low word of wparam is the control id and the high word the notification code.
        record->messages.push_back(loword(wparam));
        EXPECT_EQ(hiword(wparam), bn_clicked);
        if (loword(wparam) == id_ok)
        {
            // The states are copied while the dialog is still running; once dialog_box has
            // returned, the test has only the Record to look at.
            record->first = is_dlg_button_checked(dialog, id_first);
            record->second = is_dlg_button_checked(dialog, id_second);
            record->locked = is_dlg_button_checked(dialog, id_locked);
            record->flag = is_dlg_button_checked(dialog, id_flag);
            record->secret = is_dlg_button_checked(dialog, id_secret);
            end_dialog(dialog, 1);
        }
        else if (loword(wparam) == id_cancel)
            end_dialog(dialog, 0);
        return 1;
    case wm_close:
        record->messages.push_back(message);
        // The comma expression ends the dialog and then yields 1 for "handled". The result 7
        // differs from the 1 of OK and the 0 of Cancel, so a test can tell which path closed the
        // dialog.
        return record->close_handled ? (end_dialog(dialog, 7), 1) : 0;
    }
    return 0;
}

// The driver is a member, so it exists before SetUp runs and is destroyed only after TearDown has
// asked it for problems. A test scripts a dialog with expect_dialog first and opens it with run
// afterwards.
class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModuleResources resources{g_strings, 3, &g_version, g_dialogs, 1};
        // If registration fails, the assertion skips the test body, but TearDown still runs, then
        // with a null host.
        ASSERT_TRUE(register_module_resources(g_module, resources));
        // The rectangle is given by its edges: 400 wide and 300 high, with the corner at (100,
        // 100).
        host = create_window("host", Rect{100, 100, 500, 400}, nullptr);
    }
    void TearDown() override
    {
        destroy_window(host);
        unregister_module_resources(g_module);
        // A complaint collected by the driver fails the test here even when the expectations in
        // its body all held.
        EXPECT_EQ(driver.problems(), "");
    }
    // Gives back the value passed to end_dialog, or the error result of dialog_box. The Record can
    // live on the caller's stack because the call is modal: it returns only after the dialog has
    // ended.
    std::intptr_t run(Record& record)
    {
        return dialog_box(g_module, 102, host, procedure, reinterpret_cast<std::intptr_t>(&record));
    }

    TestDriver driver;
    WindowHandle host = nullptr;
};

TEST_F(Dialogs, InitialisesThenClicksBecomeCommandsUntilTheDialogEnds)
{
    Record record;
    // Filled inside the script and checked after the run, since the window can be measured only
    // while the dialog is open.
    Rect centred;
    driver.expect_dialog(
        102,
        [&](DialogSession& dialog)
        {
            EXPECT_EQ(dialog.caption(), "Tiny");
            ASSERT_TRUE(get_window_rect(dialog.window(), &centred));
            // The script starts after wm_initdialog, so "First" is already marked and the label
            // already changed. Double angle brackets mark the default button, and the hidden
            // "Secret" does not appear at all.
            EXPECT_EQ(describe_dialog(dialog),
                      "[Tiny]\n  <<OK>>\n  <Cancel>\n  (o) First\n  ( ) Second\n"
                      "  -- Kind --\n  ( ) Locked (disabled)\n  [ ] Flag\n      Num Verts: 12\n");
            // Clicking one automatic radio button clears the others of its group, so the procedure
            // does not have to uncheck "First" itself.
            EXPECT_TRUE(dialog.click(id_second));
            EXPECT_TRUE(dialog.click(id_flag));
            // The search text is in lower case while the control says "First", so the lookup has
            // to ignore case.
            EXPECT_EQ(dialog.control(static_cast<unsigned>(dialog.find_text("first"))).check, bst_unchecked);
            // Reaches the procedure as an ordinary id_ok command, which is why id_ok ends the
            // expected message list.
            EXPECT_TRUE(dialog.press_default());
            EXPECT_TRUE(dialog.ended());
            // A click after the end is refused and sends nothing; otherwise id_ok would be logged
            // twice.
            EXPECT_FALSE(dialog.click(id_ok));
        });
    EXPECT_EQ(run(record), 1);
    EXPECT_EQ(record.messages, (std::vector<unsigned>{wm_initdialog, id_second, id_flag, id_ok}));
    EXPECT_EQ(record.first, bst_unchecked);
    EXPECT_EQ(record.second, bst_checked);
    EXPECT_EQ(record.locked, bst_unchecked);
    EXPECT_EQ(record.flag, bst_checked);
    EXPECT_EQ(record.secret, bst_unchecked);
    // Centred on the host window: (100 + (400 - 160) / 2, 100 + (300 - 60) / 2).
    EXPECT_EQ(centred.left, 220);
    EXPECT_EQ(centred.top, 220);
    // The width is still that of the template: centring moves the window without resizing it.
    EXPECT_EQ(centred.right - centred.left, 160);
}

TEST_F(Dialogs, DisabledHiddenAndMissingControlsCannotBeClicked)
{
    Record record;
    driver.expect_dialog(102,
                         [](DialogSession& dialog)
                         {
                             struct Case
                             {
                                 int id;
                                 const char* reason;
                             };
                             // Each reason is a fragment searched for in the driver's message, so
                             // the text around it may change without breaking the test.
                             const Case cases[] = {{id_locked, "control 1003 \"Locked\" is disabled"},
                                                   {id_secret, "control 1011 \"Secret\" is hidden"},
                                                   {id_label, "is not a button"},
                                                   {4242, "has no control 4242"}};
                             for (const Case& c : cases)
                             {
                                 // A refused click must not reach the procedure. The message list
                                 // after the run proves it, since it holds id_locked once, from
                                 // the click made after enabling.
                                 EXPECT_FALSE(dialog.click(c.id));
                                 EXPECT_NE(dialog.last_error().find(c.reason), std::string::npos)
                                     << dialog.last_error();
                             }
                             // The procedure can change that, as on the real system.
                             enable_window(get_dlg_item(dialog.window(), id_locked), true);
                             EXPECT_TRUE(dialog.click(id_locked));
                             EXPECT_TRUE(dialog.close());
                         });
    EXPECT_EQ(run(record), 0);
    // Closing from the frame: the close message, then (unhandled) the Cancel command.
    EXPECT_EQ(record.messages, (std::vector<unsigned>{wm_initdialog, id_locked, wm_close, id_cancel}));
}

TEST_F(Dialogs, HandledCloseDoesNotCancelAndUnscriptedDialogsFail)
{
    Record handled;
    handled.close_handled = true;
    // The close is handled, so no Cancel command may follow and the result is the procedure's own
    // 7.
    driver.expect_dialog(102, [](DialogSession& dialog) { dialog.close(); });
    EXPECT_EQ(run(handled), 7);
    EXPECT_EQ(handled.messages, (std::vector<unsigned>{wm_initdialog, wm_close}));

    // A script that leaves the dialog open, then a dialog nobody scripted: both are errors
    // and both dialogs are closed from the frame.
    TestDriver failing;
    Record open, unscripted;
    failing.expect_dialog(102, [](DialogSession&) {});
    // Closing from the frame is not handled by this Record, so it turns into Cancel, and Cancel
    // ends the dialog with 0.
    EXPECT_EQ(run(open), 0);
    EXPECT_EQ(run(unscripted), 0);
    // A fatal check, because the next lines index both entries.
    ASSERT_EQ(failing.errors().size(), 2u);
    EXPECT_NE(failing.errors()[0].find("still open after its script"), std::string::npos);
    EXPECT_NE(failing.errors()[1].find("unscripted dialog 102 \"Tiny\""), std::string::npos);
}

TEST_F(Dialogs, BatchDriverConfirmsWithEnter)
{
    Record record;
    // The call hands back the driver that was active, which has to be restored before the fixture
    // finishes.
    UiDriver* scripted = set_ui_driver(nullptr); // the batch behaviour
    std::intptr_t result = run(record);
    set_ui_driver(scripted);
    EXPECT_EQ(result, 1);
    // No click was made, so "First" keeps the mark it got in wm_initdialog.
    EXPECT_EQ(record.first, bst_checked);
    EXPECT_EQ(record.messages, (std::vector<unsigned>{wm_initdialog, id_ok}));
}

TEST_F(Dialogs, TerminalDriverReadsClicksUntilTheDialogEnds)
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fputs("locked\nnothing\nflag\n\n", in); // refused, unknown, a click, then Enter
    // The stream was just written, so it must be repositioned before it can be read; this also
    // puts the reader at the first answer.
    std::rewind(in);
    TerminalDriver terminal(in, out);
    UiDriver* scripted = set_ui_driver(&terminal);
    Record confirmed, closed;
    // Neither the refused name nor the unknown one ends the dialog. Reading goes on until the
    // empty line presses the default button, which gives 1.
    std::intptr_t first = run(confirmed);
    std::intptr_t second = run(closed); // end of input closes it
    // The terminal driver is a local object, so it must not stay active past this test.
    set_ui_driver(scripted);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(confirmed.flag, bst_checked);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(closed.messages, (std::vector<unsigned>{wm_initdialog, wm_close, id_cancel}));

    std::rewind(out);
    std::string shown;
    char chunk[256];
    // fgets returns long lines in pieces of at most 255 characters; joining them restores the
    // text, so a searched phrase may span two chunks.
    while (std::fgets(chunk, sizeof chunk, out))
        shown += chunk;
    EXPECT_NE(shown.find("refused: dialog 102 \"Tiny\": control 1003 \"Locked\" is disabled"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("no such control: nothing"), std::string::npos);
    std::fclose(in);
    std::fclose(out);
}

// The clickable controls are numbered 1, 2, 3 without gaps: the group box between "Second" and
// "Locked" and the hidden and static controls take no number, and a number past them is refused.
TEST_F(Dialogs, TerminalDriverNumbersTheClickableControlsWithoutGaps)
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fputs("7\n6\n\n", in); // past the last, then "Flag", then Enter
    std::rewind(in);
    TerminalDriver terminal(in, out);
    UiDriver* scripted = set_ui_driver(&terminal);
    Record record;
    // The refused 7 leaves the dialog open, 6 clicks "Flag" and the empty line confirms, so the
    // result is that of OK.
    EXPECT_EQ(run(record), 1);
    set_ui_driver(scripted);
    EXPECT_EQ(record.flag, bst_checked);

    std::rewind(out);
    std::string shown;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, out))
        shown += chunk;
    EXPECT_NE(shown.find("  click:  1) OK  2) Cancel  3) First  4) Second  5) Locked  6) Flag\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("no such control: 7"), std::string::npos) << shown;
    std::fclose(in);
    std::fclose(out);
}

// The init parameter is 0 here, which the procedure would use as a Record. The calls therefore
// have to fail before wm_initdialog is sent.
TEST_F(Dialogs, UnknownTemplateOrProcedureFails)
{
    Record record;
    EXPECT_EQ(dialog_box(g_module, 999, host, procedure, 0), -1);
    EXPECT_EQ(last_error(), error_resource_name_not_found);
    // The address of the Record serves as a module handle under which nothing was registered.
    EXPECT_EQ(dialog_box(&record, 102, host, procedure, 0), -1);
    EXPECT_EQ(last_error(), error_invalid_handle);
    EXPECT_EQ(dialog_box(g_module, 102, host, nullptr, 0), -1);
    EXPECT_EQ(dialog_box(g_module, 102, &record, procedure, 0), -1) << "a parent that is not a window";
}

TEST_F(Dialogs, ItemOperationsFollowTheSystem)
{
    driver.expect_dialog(102,
                         [](DialogSession& dialog)
                         {
                             WindowHandle d = dialog.window();
                             char text[8];
                             // Eight bytes leave room for seven characters and the terminator, and
                             // the return value counts only the characters.
                             EXPECT_EQ(get_dlg_item_text(d, id_label, text, sizeof text), 7);
                             EXPECT_STREQ(text, "Num Ver");
                             // A missing item also empties the buffer, which still held "Num Ver"
                             // from the call before.
                             EXPECT_EQ(get_dlg_item_text(d, 4242, text, sizeof text), 0);
                             EXPECT_STREQ(text, "");
                             EXPECT_FALSE(check_dlg_button(d, id_label, bst_checked))
                                 << "a static is not a button";
                             EXPECT_FALSE(check_dlg_button(d, 4242, bst_checked));
                             // Of the range 1001 to 1003, only 1002 ends up checked; the mark that
                             // wm_initdialog put on 1001 is removed.
                             EXPECT_TRUE(check_radio_button(d, id_first, id_locked, id_second));
                             EXPECT_EQ(is_dlg_button_checked(d, id_first), bst_unchecked);
                             EXPECT_EQ(is_dlg_button_checked(d, id_second), bst_checked);
                             EXPECT_EQ(get_dlg_ctrl_id(get_dlg_item(d, id_flag)), id_flag);
                             // The id of static controls may be written either way and must lead
                             // to the same item.
                             EXPECT_EQ(get_dlg_item(d, id_static), get_dlg_item(d, 0xFFFF));
                             WindowHandle flag = get_dlg_item(d, id_flag);
                             // The return value tells whether the window was disabled before the
                             // call, not whether the call worked. Hence false when disabling an
                             // enabled control and true when enabling it again.
                             EXPECT_FALSE(enable_window(flag, false)) << "was enabled";
                             EXPECT_TRUE(enable_window(flag, true)) << "was disabled";
                             // This one returns the earlier visibility: true when hiding the
                             // visible box, false when showing it again.
                             EXPECT_TRUE(show_window(flag, sw_hide)) << "was visible";
                             EXPECT_FALSE(dialog.click(id_flag));
                             EXPECT_FALSE(show_window(flag, sw_show));
                             // 0 could also be a stored value, so only the last error shows that
                             // the index was rejected.
                             EXPECT_EQ(get_window_long_ptr(d, 0), 0);
                             EXPECT_EQ(last_error(), error_invalid_parameter);
                             EXPECT_FALSE(destroy_window(d)) << "a running dialog ends with end_dialog";
                             EXPECT_FALSE(destroy_window(get_parent(d))) << "nor goes with its owner";
                             // Both refused destroy calls must leave the dialog working; this
                             // click still reaches the procedure and ends it.
                             EXPECT_TRUE(dialog.click(id_cancel));
                         });
    Record record;
    EXPECT_EQ(run(record), 0);
    EXPECT_FALSE(end_dialog(host, 1)) << "not a dialog";
}

TEST_F(Dialogs, StringsAndVersionComeFromTheRegisteredCopy)
{
    struct Case
    {
        unsigned id;
        int room;
        const char* text;
        int count;
    };
    // The room includes the terminator: with 5, "Exports things" becomes "Expo" and the count is
    // 4; with 1, only the terminator fits.
    const Case cases[] = {{1, 256, "Exports things", 14}, {1, 5, "Expo", 4}, {1, 1, "", 0},
                          {2, 256, "File Exporter", 13},  {3, 256, "", 0},   {4, 256, "", 0}};
    for (const Case& c : cases)
    {
        char buffer[256];
        // Without this mark, a call that wrote nothing for an absent or empty string could go
        // unnoticed.
        buffer[0] = 'x';
        EXPECT_EQ(load_string(g_module, c.id, buffer, c.room), c.count) << c.id << "/" << c.room;
        EXPECT_STREQ(buffer, c.text);
    }
    char untouched = 'x';
    // With no room at all, not even a terminator may be written, so the single character stays as
    // it was.
    EXPECT_EQ(load_string(g_module, 1, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'x');
    char buffer[16];
    // Used only for its address, first as an unknown module and later as a second registered one.
    int other;
    EXPECT_EQ(load_string(&other, 1, buffer, sizeof buffer), 0);

    const ModuleVersion* version = module_version(g_module);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->file_version[0], 3);
    EXPECT_EQ(version->file_type, vft_dll);
    EXPECT_EQ(version->language, 0x0409u);
    EXPECT_STREQ(version->value("OriginalFilename"), "QuorvExport.dle");
    // A name that is absent gives null, not an empty string.
    EXPECT_EQ(version->value("Comments"), nullptr);

    // The registry keeps its own copy: the module's data may go away.
    std::string caption = "Temporary";
    ControlTemplate control{5, ControlKind::push_button, "Go", 0, 0, 10, 10, 0};
    DialogTemplate dialog{200, caption.c_str(), 0, 0, 0, 20, 20, "", 8, &control, 1};
    ModuleResources resources{nullptr, 0, nullptr, &dialog, 1};
    ASSERT_TRUE(register_module_resources(&other, resources));
    // Both captions are nine characters long, so the assignment can reuse the storage that the
    // template points to. A registry that had kept the pointer would then show the new text.
    caption = "Changed!!";
    control.text = "??";
    const DialogData* copy = find_dialog_template(&other, 200);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->caption, "Temporary");
    EXPECT_EQ(copy->controls.at(0).text, "Go");
    // A module registered without a version has none to give, even while its dialog is found.
    EXPECT_EQ(module_version(&other), nullptr);
    // The handle is the address of a local variable, so the entry must go before that variable
    // does.
    unregister_module_resources(&other);
    EXPECT_EQ(find_dialog_template(&other, 200), nullptr);
    EXPECT_FALSE(register_module_resources(nullptr, resources));
}

} // namespace
