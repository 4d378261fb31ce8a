// The options and statistics dialogs, run by the platform's modal dialog runner and operated
// through the test driver as a user would operate them.
#include "hostsdk/hostservices.h"
#include "platform/dialog.h"
#include "platform/testdriver.h"
#include "platform/window.h"
#include "quorvexport/entrypoints.h"
#include "quorvexport/exportstate.h"
#include "quorvexport/optionsdialog.h"
#include "quorvexport/quorvexport.h"
#include "quorvexport/statsdialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Notes each centring request and then carries it out, so a test can check both who asked for it
// and where the window ended up.
struct CentringServices : HostServices
{
    // Pairs of centred window and parent, in call order.
    std::vector<std::pair<HWND, HWND>> centred;
    void center_window(HWND window, HWND parent) override
    {
        centred.emplace_back(window, parent);
        platform::center_window(window, parent);
    }
};

int g_module_tag;
// The address of a private variable serves as the module handle. DllMain is called directly with
// it, so no module has to be loaded for these tests.
HINSTANCE const g_module = &g_module_tag;

class DialogTest : public ::testing::Test
{
protected:
    // The services go in before the attach call, because attaching already calls into them. The
    // error hook turns a problem the driver meets inside a modal dialog into a failure of the
    // running test.
    void SetUp() override
    {
        previous_services_ = set_host_services(&services_);
        driver_.set_error_hook([](const std::string& problem) { ADD_FAILURE() << problem; });
        DllMain(g_module, DLL_PROCESS_ATTACH, nullptr);
        host_ = platform::create_window("host", platform::Rect{100, 100, 1100, 900}, nullptr);
        host_window = host_;
    }
    // Undoes SetUp in reverse. host_window is cleared before the window goes, so the global never
    // refers to a destroyed window, and the services stay in place until the module has detached.
    void TearDown() override
    {
        EXPECT_EQ(driver_.problems(), "");
        host_window = nullptr;
        platform::destroy_window(host_);
        DllMain(g_module, DLL_PROCESS_DETACH, nullptr);
        set_host_services(previous_services_);
    }

    // The exporter and the process-wide flags as a previous export left them.
    void set_previous_choices()
    {
        // Each of these values differs from what an untouched, confirmed dialog stores (2, false,
        // 0, 0), so a choice the dialog failed to write shows up in the checks.
        exporter_.file_type = 1;
        exporter_.make_tri_strips = true;
        display_stats = 1;
        special_case = 1;
    }

    static platform::ControlView control(const platform::DialogSession& dialog, int id)
    {
        // A missing id is reported without stopping, since a fatal assertion cannot be used in a
        // function that returns a value. Control 0 then stands in, to keep the negative index out
        // of the lookup.
        int index = dialog.find(id);
        EXPECT_GE(index, 0) << id;
        return dialog.control(static_cast<unsigned>(index < 0 ? 0 : index));
    }

    // The dialog is centred on the host's window, by the host's CenterWindow.
    void expect_centred_on_host(const platform::DialogSession& dialog)
    {
        // back() needs an entry. The fatal assertion leaves only this helper, so the calling
        // script still goes on and can end its dialog.
        ASSERT_FALSE(services_.centred.empty());
        EXPECT_EQ(services_.centred.back().first, dialog.window());
        EXPECT_EQ(services_.centred.back().second, host_);
        platform::Rect frame, host;
        ASSERT_TRUE(platform::get_window_rect(dialog.window(), &frame));
        ASSERT_TRUE(platform::get_window_rect(host_, &host));
        // Halving integer edges can round either way, so the midpoints may differ by one.
        EXPECT_NEAR((frame.left + frame.right) / 2, (host.left + host.right) / 2, 1);
        EXPECT_NEAR((frame.top + frame.bottom) / 2, (host.top + host.bottom) / 2, 1);
    }

    CentringServices services_;
    HostServices* previous_services_ = nullptr;
    platform::TestDriver driver_;
    platform::WindowHandle host_ = nullptr;
    // Fresh for each test, because the fixture is built anew. display_stats and special_case are
    // process-wide and carry over from one test to the next, so a test that depends on them must
    // set them first.
    QuorvExport exporter_;
};

TEST_F(DialogTest, OptionsConfirmedUntouchedChooseMeshWithBothFlagsOff)
{
    set_previous_choices();
    // The script is only queued here. It runs while show_options_dialog below is inside its modal
    // loop, which is why it has to be registered before that call.
    driver_.expect_dialog(102,
                          [&](platform::DialogSession& dialog)
                          {
                              EXPECT_EQ(dialog.caption(), "Vornak Exporter");
                              expect_centred_on_host(dialog);
                              // Nothing is remembered from the previous export.
                              EXPECT_EQ(control(dialog, 1001).check, platform::bst_checked);
                              EXPECT_EQ(control(dialog, 1002).check, platform::bst_unchecked);
                              EXPECT_EQ(control(dialog, 1003).check, platform::bst_unchecked);
                              EXPECT_FALSE(control(dialog, 1003).enabled);
                              EXPECT_FALSE(control(dialog, 1011).visible);
                              EXPECT_EQ(control(dialog, 1009).check, platform::bst_unchecked);
                              EXPECT_EQ(control(dialog, 1010).check, platform::bst_unchecked);
                              EXPECT_TRUE(dialog.press_default());
                          });
    EXPECT_EQ(show_options_dialog(&exporter_), 1);
    // Radio button 1001 stands for file type 2 and button 1002 for file type 1, so the ids do not
    // map to the types in order.
    EXPECT_EQ(exporter_.file_type, 2);
    EXPECT_EQ(display_stats, 0);
    EXPECT_EQ(special_case, 0);
    EXPECT_FALSE(exporter_.make_tri_strips);
}

TEST_F(DialogTest, OptionsConfirmedSetTheChoices)
{
    struct Case
    {
        std::vector<int> clicks; // the last one confirms
        int file_type, display_stats, special_case;
    };
    // The fourth row picks 1002 and then 1001, and the later radio button wins, giving file type
    // 2. In the last row the two clicks on 1009 cancel out, so display_stats ends at 0 while 1002
    // still gives file type 1.
    const Case cases[] = {
        {{1002, 1009, 1010, 1}, 1, 1, 1},
        {{1009, 1}, 2, 1, 0},
        {{1010, 1}, 2, 0, 1},
        {{1002, 1001, 1}, 2, 0, 0},
        {{1009, 1009, 1002, 1}, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.clicks));
        // Repeated for each row, so that a 0 in the results was written by this showing and is not
        // left over from the row before.
        set_previous_choices();
        driver_.expect_dialog_clicks(102, c.clicks);
        EXPECT_EQ(show_options_dialog(&exporter_), 1);
        EXPECT_EQ(exporter_.file_type, c.file_type);
        EXPECT_EQ(display_stats, c.display_stats);
        EXPECT_EQ(special_case, c.special_case);
        EXPECT_FALSE(exporter_.make_tri_strips);
    }
}

TEST_F(DialogTest, CancelOrCloseKeepsThePreviousChoices)
{
    // Cancel after changing everything, and the frame's close box after the same.
    driver_.expect_dialog_clicks(102, {1002, 1009, 1010, 2});
    driver_.expect_dialog(102,
                          [](platform::DialogSession& dialog)
                          {
                              EXPECT_TRUE(dialog.click(1002));
                              EXPECT_TRUE(dialog.click(1009));
                              EXPECT_TRUE(dialog.close());
                              EXPECT_TRUE(dialog.ended());
                          });
    // The two scripts are used up in the order they were queued, one for each showing.
    for (int showing = 0; showing < 2; ++showing)
    {
        // Chosen so that a stray write would be seen. Storing the clicked choices would give file
        // type 1, no strips and display_stats 1 in both showings; in the second, where 1010 stays
        // unticked, it would also turn special_case to 0.
        exporter_.file_type = 2;
        exporter_.make_tri_strips = true;
        display_stats = 0;
        special_case = 1;
        EXPECT_EQ(show_options_dialog(&exporter_), 0) << showing;
        EXPECT_EQ(exporter_.file_type, 2);
        EXPECT_TRUE(exporter_.make_tri_strips);
        EXPECT_EQ(display_stats, 0);
        EXPECT_EQ(special_case, 1);
    }
}

TEST_F(DialogTest, BuildingAndTriStripsCannotBeClicked)
{
    set_previous_choices();
    driver_.expect_dialog(102,
                          [&](platform::DialogSession& dialog)
                          {
                              // A refused click returns false and leaves its reason in
                              // last_error(), and the script carries on. It still has to end the
                              // dialog itself, which the click on 1 does.
                              EXPECT_FALSE(dialog.click(1003));
                              EXPECT_NE(dialog.last_error().find("disabled"), std::string::npos)
                                  << dialog.last_error();
                              EXPECT_FALSE(dialog.click(1011));
                              EXPECT_NE(dialog.last_error().find("hidden"), std::string::npos)
                                  << dialog.last_error();
                              EXPECT_EQ(control(dialog, 1003).check, platform::bst_unchecked);
                              EXPECT_EQ(control(dialog, 1011).check, platform::bst_unchecked);
                              EXPECT_TRUE(dialog.click(1));
                          });
    EXPECT_EQ(show_options_dialog(&exporter_), 1);
    EXPECT_EQ(exporter_.file_type, 2);
    EXPECT_FALSE(exporter_.make_tri_strips);
}

TEST_F(DialogTest, OptionsProcedureResults)
{
    driver_.expect_dialog(
        102,
        [](platform::DialogSession& dialog)
        {
            // The procedure is called directly, but from inside a running dialog, since it needs a
            // live window whose boxes it can read and which it can end.
            void* window = dialog.window();
            const unsigned other_message = 0x0200;
            // 0 tells the runner that the message was not handled, while a command gives 1 even
            // when it has no effect.
            EXPECT_EQ(options_dialog_proc(window, other_message, 0, 0), 0);
            // A command from any other control is handled and does nothing.
            EXPECT_EQ(options_dialog_proc(window, platform::wm_command, platform::make_wparam(1009, 0), 0),
                      1);
            EXPECT_FALSE(dialog.ended());
            // An indeterminate box does not count as ticked.
            platform::check_dlg_button(window, 1009, platform::bst_indeterminate);
            EXPECT_EQ(options_dialog_proc(window, platform::wm_command, platform::make_wparam(1, 0), 0), 1);
            EXPECT_TRUE(dialog.ended());
            EXPECT_EQ(dialog.result(), 1);
        });
    // Starts at 1, so the 0 checked after confirming shows that the indeterminate box was read and
    // stored as off.
    display_stats = 1;
    EXPECT_EQ(show_options_dialog(&exporter_), 1);
    EXPECT_EQ(display_stats, 0);
}

// A dialog the runner cannot make is no confirmation: the export must not go on with a file
// type the dialog never set.
TEST_F(DialogTest, OptionsThatCannotBeShownAreNotConfirmed)
{
    set_previous_choices();
    // A destroyed window leaves a stale handle. With that as the owner the dialog cannot be made,
    // and the result must be 0, the same as for Cancel.
    platform::WindowHandle gone = platform::create_window("gone", platform::Rect{}, nullptr);
    platform::destroy_window(gone);
    host_window = gone;
    EXPECT_EQ(show_options_dialog(&exporter_), 0);
    // Puts the valid owner back, so that the missing template is the only reason for the second
    // failure.
    host_window = host_;

    DllMain(g_module, DLL_PROCESS_DETACH, nullptr); // the templates are withdrawn
    EXPECT_EQ(show_options_dialog(&exporter_), 0);
    // Attaches again so that TearDown finds the module in the state SetUp left it in.
    DllMain(g_module, DLL_PROCESS_ATTACH, nullptr);

    EXPECT_EQ(exporter_.file_type, 1);
    EXPECT_EQ(display_stats, 1);
    EXPECT_EQ(special_case, 1);
}

TEST_F(DialogTest, StatsShowBeforeAndAfterCounts)
{
    // Four different numbers, so that a swap of before and after, or of vertices and faces, cannot
    // go unnoticed.
    exporter_.before_stats.vert_count = 8;
    exporter_.before_stats.face_count = 12;
    exporter_.after_stats.vert_count = 20;
    exporter_.after_stats.face_count = 30;
    driver_.expect_dialog(103,
                          [&](platform::DialogSession& dialog)
                          {
                              EXPECT_EQ(dialog.caption(), "Export Stats");
                              expect_centred_on_host(dialog);
                              EXPECT_EQ(control(dialog, 1005).text, "Num Verts: 8");
                              EXPECT_EQ(control(dialog, 1006).text, "Num Faces: 12");
                              EXPECT_EQ(control(dialog, 1009).text, "Num Verts: 20");
                              EXPECT_EQ(control(dialog, 1010).text, "Num Faces: 30");
                              // These lines stay hidden and keep the text from the template, so
                              // the procedure must leave them alone.
                              for (int id : {1007, 1008, 1011, 1012})
                              {
                                  EXPECT_FALSE(control(dialog, id).visible) << id;
                                  EXPECT_EQ(control(dialog, id).text, "Static") << id;
                              }
                              EXPECT_TRUE(dialog.press_default());
                              EXPECT_TRUE(dialog.ended());
                              EXPECT_EQ(dialog.result(), 0);
                          });
    // Cancel and the close box end it too.
    driver_.expect_dialog_clicks(103, {2});
    driver_.expect_dialog(103,
                          [](platform::DialogSession& dialog)
                          {
                              EXPECT_TRUE(dialog.close());
                              EXPECT_TRUE(dialog.ended());
                          });
    // One showing for each queued script: the default button, Cancel and the close box. The
    // function hands back no result, so the scripts do the checking.
    for (int showing = 0; showing < 3; ++showing)
        show_stats_dialog(&exporter_);
}

TEST_F(DialogTest, StatsProcedureResults)
{
    driver_.expect_dialog(
        103,
        [](platform::DialogSession& dialog)
        {
            void* window = dialog.window();
            // Unlike the options procedure, this one returns 0 for commands as well, even for the
            // one that ends the dialog. ended() is therefore the only sign that OK was taken.
            EXPECT_EQ(stats_dialog_proc(window, 0x0200, 0, 0), 0);
            EXPECT_EQ(stats_dialog_proc(window, platform::wm_command, platform::make_wparam(1005, 0), 0), 0);
            EXPECT_FALSE(dialog.ended());
            EXPECT_EQ(stats_dialog_proc(window, platform::wm_command, platform::make_wparam(1, 0), 0), 0);
            EXPECT_TRUE(dialog.ended());
        });
    show_stats_dialog(&exporter_);
}

} // namespace
