// The command line's answers to a dialog: clicks on controls found by their texts, a refused
// click reported and the dialog cancelled, a report dialog printed by its group boxes.
#include "host/cli/messages.h"
#include "host/cli/module/dialoganswers.h"
#include "platform/batchdriver.h"
#include "platform/dialog.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace platform;

namespace
{

// The ids tie the templates to the procedures below. They are free to choose, except that 1003 is
// spelled out in an expected refusal.
enum : int
{
    id_mesh = 1001,
    id_animation = 1002,
    id_building = 1003,
    id_stats = 1009,
    id_before = 1005,
    id_after = 1006,
};

// Building is disabled so that a click on it can be refused.
const ControlTemplate g_options[] = {
    {id_ok, ControlKind::default_push_button, "OK", 214, 20, 50, 14, cs::tabstop},
    {id_cancel, ControlKind::push_button, "Cancel", 214, 38, 50, 14, cs::tabstop},
    {id_mesh, ControlKind::auto_radio_button, "Mesh", 15, 21, 33, 10, cs::group},
    {id_animation, ControlKind::auto_radio_button, "Animation", 15, 33, 44, 10, 0},
    {id_building, ControlKind::auto_radio_button, "Building", 15, 45, 44, 10, cs::disabled},
    {id_stats, ControlKind::auto_check_box, "Display Stats", 74, 13, 72, 11, cs::tabstop},
};
// Both boxes come before the texts and share id_static, so only position tells which box a text
// belongs to: Before spans x 14 to 209 and holds the text at 21, After starts at 216 and holds the
// one at 222. The hidden text also lies inside Before and must stay out of the print.
const ControlTemplate g_report[] = {
    {id_ok, ControlKind::default_push_button, "OK", 418, 7, 50, 14, cs::tabstop},
    {id_static, ControlKind::group_box, "Before", 14, 18, 195, 73, 0},
    {id_static, ControlKind::group_box, "After", 216, 18, 195, 73, 0},
    {id_before, ControlKind::static_text, "Num Verts: 3", 21, 35, 178, 11, 0},
    {id_after, ControlKind::static_text, "Num Verts: 7", 222, 34, 178, 11, 0},
    {1007, ControlKind::static_text, "Hidden", 21, 60, 178, 11, cs::hidden},
};
// The closing 6 is the number of controls in each array and has to follow when a row is added or
// removed.
const DialogTemplate g_dialogs[] = {
    {102, "Options", ds::modal_frame | ds::caption, 0, 0, 271, 79, "MS Sans Serif", 8, g_options, 6},
    {103, "Report", ds::modal_frame | ds::caption, 0, 0, 475, 105, "MS Sans Serif", 8, g_report, 6},
};

// The variable's address serves as the handle; its value is not used.
int g_module_tag;
ModuleHandle const g_module = &g_module_tag;

// 9 marks a field that OK never wrote, which is how the cancelled cases are recognised.
struct Confirmed
{
    unsigned animation = 9, stats = 9;
};

std::intptr_t options_procedure(WindowHandle dialog, unsigned message, std::uintptr_t wparam,
                                std::intptr_t lparam)
{
    if (message == wm_initdialog)
    {
        // The pointer to the caller's Confirmed comes with this message alone, so it is kept in
        // the dialog for the OK branch to fetch.
        set_window_long_ptr(dialog, gwlp_userdata, lparam);
        check_dlg_button(dialog, id_mesh, bst_checked);
        return 1;
    }
    if (message != wm_command)
        return 0;
    if (loword(wparam) == id_ok)
    {
        auto* confirmed = reinterpret_cast<Confirmed*>(get_window_long_ptr(dialog, gwlp_userdata));
        // The buttons are read before end_dialog, while the dialog is still there to ask.
        confirmed->animation = is_dlg_button_checked(dialog, id_animation);
        confirmed->stats = is_dlg_button_checked(dialog, id_stats);
        end_dialog(dialog, 1);
    }
    // Cancel leaves Confirmed untouched and gives dialog_box the result 0.
    if (loword(wparam) == id_cancel)
        end_dialog(dialog, 0);
    return 1;
}

// Only OK ends this dialog, so dialog_box coming back at all shows that the button was pressed.
std::intptr_t report_procedure(WindowHandle dialog, unsigned message, std::uintptr_t wparam, std::intptr_t)
{
    if (message == wm_command && loword(wparam) == id_ok)
        end_dialog(dialog, 0);
    return 0;
}

// Registers both templates under g_module before each test and takes them back afterwards, since
// every test registers the same handle again.
class DialogAnswersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ModuleResources resources{nullptr, 0, nullptr, g_dialogs, 2};
        ASSERT_TRUE(register_module_resources(g_module, resources));
    }
    void TearDown() override { unregister_module_resources(g_module); }
};

TEST_F(DialogAnswersTest, ClicksByTextAreTakenOrRefusedAsAUsersWouldBe)
{
    struct Case
    {
        std::vector<std::string> clicks;
        std::intptr_t result;
        unsigned animation, stats;
        std::string refusal; // empty: every click taken
    };
    // In the Building case the click on Animation comes first, yet both fields stay 9: one refused
    // click cancels the whole dialog, so the earlier choice is not confirmed either.
    const Case cases[] = {
        {{"Mesh"}, 1, bst_unchecked, bst_unchecked, ""},
        {{"Animation", "Display Stats"}, 1, bst_checked, bst_checked, ""},
        {{"&animation"}, 1, bst_checked, bst_unchecked, ""}, // letter case and accelerators ignored
        {{"Animation", "Building"}, 0, 9, 9, "control 1003 \"Building\" is disabled"},
        {{"Strips"}, 0, 9, 9, "the dialog \"Options\" has no control \"Strips\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clicks.back());
        BatchDriver batch;
        DialogAnswers answers(batch, false);
        // The answers must be in place before dialog_box runs, because it returns only after the
        // dialog has ended.
        answers.answer(102, c.clicks);
        InstalledDriver installed(answers);
        Confirmed confirmed;
        EXPECT_EQ(dialog_box(g_module, 102, nullptr, options_procedure,
                             reinterpret_cast<std::intptr_t>(&confirmed)),
                  c.result);
        EXPECT_EQ(confirmed.animation, c.animation);
        EXPECT_EQ(confirmed.stats, c.stats);
        // An empty refusal is found in any text, so for the taken clicks this line proves nothing;
        // the next one checks that no refusal was reported.
        EXPECT_NE(answers.refusal().find(c.refusal), std::string::npos) << answers.refusal();
        EXPECT_EQ(answers.refusal().empty(), c.refusal.empty());
        // A cancelled dialog has a result too, namely 0, which differs from having none.
        ASSERT_TRUE(answers.last_result(102));
        EXPECT_EQ(*answers.last_result(102), c.result);
    }
}

TEST_F(DialogAnswersTest, AReportDialogIsPrintedByItsGroupBoxesAndConfirmed)
{
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(out);
    BatchDriver batch;
    DialogAnswers answers(batch, false);
    answers.print(103, out);
    InstalledDriver installed(answers);
    EXPECT_EQ(dialog_box(g_module, 103, nullptr, report_procedure, 0), 0);
    // Only the presence of a result is checked here, as its value is 0.
    EXPECT_TRUE(answers.last_result(103));

    // The stream was just written; C requires a repositioning before it may be read.
    std::rewind(out);
    char text[256] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(text, length), "Report\n  Before: Num Verts: 3\n  After: Num Verts: 7\n");
}

} // namespace

// A box can carry a node's name from a damaged file: the user's driver gets it in lines of
// readable length, escaped like every message, with the box's own line breaks kept.
TEST(DialogAnswersBoxes, ABoxReachesTheUserBoundedLineByLine)
{
    // Stands in for the user's driver and keeps what DialogAnswers hands on. A std::string cannot
    // be built from a null pointer, so the second box below, given no caption, also checks that an
    // empty one is passed instead.
    struct Recorder : UiDriver
    {
        int message_box(WindowHandle, const char* text, const char* caption, unsigned) override
        {
            texts.emplace_back(text), captions.emplace_back(caption);
            return id_ok;
        }
        std::vector<std::string> texts, captions;
    } recorder;
    DialogAnswers answers(recorder, false);
    const std::string long_name(100000, 'n');
    answers.message_box(nullptr, ("No Controller in:\x1B[2J" + long_name + "\n\n[Click OK]").c_str(),
                        "Err\ror", mb::ok);
    answers.message_box(nullptr, std::string(100, '\n').c_str(), nullptr, mb::ok);
    ASSERT_EQ(recorder.texts.size(), 2u);
    // The 21 characters before the name are the 17 of "No Controller in:", ESC and "[2J". The
    // limit counts them before escaping, so ESC is one and not four. With a limit of 400 that
    // leaves 379 of the name, and 100000 - 379 = 99621 bytes are reported. The lines after it are
    // bounded on their own.
    EXPECT_EQ(recorder.texts[0], "No Controller in:\\x1B[2J" + long_name.substr(0, message_limit - 21) +
                                     " ... (99621 more bytes)\n\n[Click OK]");
    EXPECT_EQ(recorder.captions[0], "Err\\x0Dor");
    // A hundred line breaks separate 101 empty lines; 40 are shown and 61 counted. The 40 need 39
    // breaks between them, hence the limit less one.
    EXPECT_EQ(recorder.texts[1], std::string(box_line_limit - 1, '\n') + "\n... (61 more lines)");
    EXPECT_EQ(recorder.captions[1], "");
}
