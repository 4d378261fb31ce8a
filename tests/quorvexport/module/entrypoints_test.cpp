// The entry points, the descriptor and the resources of the real module, loaded as the host
// loads it.
#include "loadedmodule.h"

#include "hostsdk/hostservices.h"
#include "hostsdk/plugin.h"
#include "platform/commoncontrols.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using module_test::LoadedModule;

namespace
{

// Records the host's custom-control initialisations.
struct RecordingServices : HostServices
{
    // One entry per call, holding the module handle passed in. The length tells how often the
    // module asked for initialisation.
    std::vector<HINSTANCE> custom_controls;
    void init_custom_controls(HINSTANCE module) override { custom_controls.push_back(module); }
};

// Opens the module for each test but does not attach it. Tests call attach() themselves, so that
// the state before it can be examined too.
class LoadedModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = set_host_services(&services_);
        std::string error;
        // A fatal failure here skips the test body, but TearDown still runs, so TearDown has to
        // cope with a module that never opened.
        ASSERT_TRUE(module_.open(error)) << error;
    }
    void TearDown() override
    {
        // Skips a module that failed to open or that the test has closed, which relies on close()
        // clearing the handle. The detach may reach a module that was never attached or is already
        // detached, so it has to be harmless in both states.
        if (module_.handle)
        {
            module_.detach();
            module_.close();
        }
        set_host_services(previous_);
    }

    RecordingServices services_;
    HostServices* previous_ = nullptr;
    LoadedModule module_;
};

struct ExporterDeleter
{
    void operator()(SceneExport* exporter) const { delete exporter; }
};
using ExporterPtr = std::unique_ptr<SceneExport, ExporterDeleter>;

// The exporter's code lives in the loaded module, so the pointer must be released before the
// module is closed. A local in the test body satisfies this, because it is destroyed before
// TearDown runs.
ExporterPtr create_exporter(ClassDesc* descriptor)
{
    // The cast is unchecked: the descriptor must be one that creates a SceneExport. A null result
    // stays null for the caller to test.
    return ExporterPtr(static_cast<SceneExport*>(descriptor->Create(0)));
}

TEST_F(LoadedModuleTest, BeforeAttachNothingIsKnown)
{
    // The version is the one answer here that does not depend on attaching. The description comes
    // from the string resources, which are registered only on attach.
    EXPECT_EQ(module_.lib_version(), 0x0FA00800u);
    EXPECT_EQ(module_.lib_description(), nullptr);
    EXPECT_EQ(module_.lib_class_desc(0), nullptr);
}

TEST_F(LoadedModuleTest, EntryPointsAfterAttach)
{
    module_.attach();
    EXPECT_EQ(module_.lib_version(), 0x0FA00800u);
    EXPECT_EQ(module_.lib_number_classes(), 1);
    ASSERT_NE(module_.lib_description(), nullptr);
    EXPECT_STREQ(module_.lib_description(), "Exports Scene into Quorv Animatable Object Format");
    EXPECT_NE(module_.lib_class_desc(0), nullptr);
    // Both neighbours of the single valid index are tried; -1 makes sure a negative index is
    // turned away as well as one that is too large.
    EXPECT_EQ(module_.lib_class_desc(1), nullptr);
    EXPECT_EQ(module_.lib_class_desc(-1), nullptr);
}

TEST_F(LoadedModuleTest, DescriptorDescribesTheExporter)
{
    module_.attach();
    ClassDesc* descriptor = module_.lib_class_desc(0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->IsPublic(), 1);
    EXPECT_EQ(descriptor->SuperClassID(), 0xA20u);
    EXPECT_EQ(descriptor->ClassID(), Class_ID(0x415E1CCC, 0x212A58BE));
    // ClassName and Category load their text into a shared buffer, so each result is compared
    // before the next call can overwrite it.
    EXPECT_STREQ(descriptor->ClassName(), "QuorvExport");
    EXPECT_STREQ(descriptor->Category(), "File Exporter");
    EXPECT_STREQ(descriptor->InternalName(), "QuorvExport");
    // The descriptor reports the same handle the module was loaded under, which is also the key to
    // its resources.
    EXPECT_EQ(descriptor->HInstance(), module_.handle);
    EXPECT_EQ(descriptor->NumParamBlockDescs(), 0);
}

TEST_F(LoadedModuleTest, ExporterDescriptiveOperations)
{
    module_.attach();
    ExporterPtr exporter = create_exporter(module_.lib_class_desc(0));
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(exporter->ExtCount(), 2);
    EXPECT_STREQ(exporter->Ext(0), "vn3");
    EXPECT_STREQ(exporter->Ext(1), "vna");
    EXPECT_EQ(exporter->Ext(2), nullptr);
    EXPECT_EQ(exporter->Ext(-1), nullptr);
    EXPECT_STREQ(exporter->ShortDesc(), "Exports Vornak3D and VornakAnim files.");
    const std::string long_desc = exporter->LongDesc();
    const std::string opening =
        "Plugin for exporting mesh and/or animation files to be used in the quorv-engine of ";
    // Only the opening words are fixed. The next check asks that some text follows them, without
    // saying which.
    EXPECT_EQ(long_desc.compare(0, opening.size(), opening), 0) << long_desc;
    EXPECT_GT(long_desc.size(), opening.size());
    ASSERT_NE(exporter->AuthorName(), nullptr);
    ASSERT_NE(exporter->CopyrightMessage(), nullptr);
    EXPECT_EQ(exporter->OtherMessage1(), nullptr);
    EXPECT_EQ(exporter->OtherMessage2(), nullptr);
    EXPECT_EQ(exporter->Version(), 100u);
    exporter->ShowAbout(nullptr);

    // Only the "selected nodes" bit may be set; the extension index does not matter.
    struct Case
    {
        unsigned options;
        int supported;
    };
    // 3 is refused although it contains the permitted bit 1, because bit 2 is set as well.
    // 0x80000001 does the same with the highest bit, so a test of the low bits alone would not do.
    // Extension index 7 lies beyond the two real extensions and still gets the same answers.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{3, 0}, Case{4, 0}, Case{0x80000001u, 0}})
        for (int ext : {0, 1, 7})
            EXPECT_EQ(exporter->SupportsOptions(ext, c.options), c.supported) << c.options << " ext " << ext;
}

TEST_F(LoadedModuleTest, ResourceStringsShareOneBuffer)
{
    module_.attach();
    ClassDesc* descriptor = module_.lib_class_desc(0);
    ASSERT_NE(descriptor, nullptr);
    // Kept as a bare pointer on purpose, since copying the text would hide the sharing. After
    // Category() the same pointer reads "File Exporter", and after ClassName() it reads
    // "QuorvExport". A caller who needs the text for longer must copy it before the next call.
    const char* first = module_.lib_description();
    const char* second = descriptor->Category();
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "File Exporter");
    const char* third = descriptor->ClassName();
    EXPECT_EQ(third, first);
    EXPECT_STREQ(first, "QuorvExport");
}

TEST_F(LoadedModuleTest, StringTableAndVersionResource)
{
    module_.attach();
    // Entry 0 is a filler, so that string ids 1 to 5 can be used directly as indexes.
    const char* table[] = {nullptr,         "Exports Scene into Quorv Animatable Object Format",
                           "File Exporter", "QuorvExport",
                           "Parameters",    "Spin"};
    char buffer[256];
    for (unsigned id = 1; id <= 5; ++id)
    {
        EXPECT_GT(platform::load_string(module_.handle, id, buffer, sizeof buffer), 0) << id;
        EXPECT_STREQ(buffer, table[id]);
    }
    // A length of 0 means there is no such string, so the table ends at id 5.
    EXPECT_EQ(platform::load_string(module_.handle, 6, buffer, sizeof buffer), 0);

    const platform::ModuleVersion* version = platform::module_version(module_.handle);
    ASSERT_NE(version, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(version->file_version[i], i == 0 ? 3 : 0);
        EXPECT_EQ(version->product_version[i], i == 0 ? 3 : 0);
    }
    EXPECT_EQ(version->file_type, unsigned{platform::vft_dll});
    EXPECT_EQ(version->language, 0x0409u);
    EXPECT_EQ(version->code_page, 0x04B0u);
    struct Entry
    {
        const char* key;
        const char* value;
    };
    for (const Entry& e :
         {Entry{"FileDescription", table[1]}, Entry{"InternalName", "QuorvExport"},
          Entry{"OriginalFilename", "QuorvExport.dle"}, Entry{"ProductName", "3D Studio MAX"},
          Entry{"Comments", "TECH: "}, Entry{"FileVersion", "3.0.0.0"}, Entry{"ProductVersion", "3.0.0.0"},
          Entry{"CompanyName", ""}, Entry{"LegalCopyright", ""}, Entry{"LegalTrademarks", ""},
          Entry{"PrivateBuild", ""}, Entry{"SpecialBuild", ""}})
    {
        ASSERT_NE(version->value(e.key), nullptr) << e.key;
        EXPECT_STREQ(version->value(e.key), e.value) << e.key;
    }
}

// Every control of both templates, in template order.
TEST_F(LoadedModuleTest, DialogTemplatesHoldEveryControl)
{
    module_.attach();
    using platform::ControlKind;
    namespace cs = platform::cs;
    // One expected control. The style holds just the listed flags and is compared for equality, so
    // an additional flag in the template fails the test as much as a missing one.
    struct Control
    {
        int id;
        ControlKind kind;
        const char* text;
        int x, y, width, height;
        unsigned style;
    };
    struct Dialog
    {
        int id;
        const char* caption;
        int width, height;
        std::vector<Control> controls;
    };
    // The group boxes are never addressed by the code, so they share this one id. Lookups by id
    // can only tell the other controls apart.
    const int none = platform::id_static;
    // The order inside each list matters, because controls are compared position by position. Ids
    // are unique within one dialog only: 1009 is a check box in dialog 102 and a text line in
    // dialog 103. The disabled 1003 and the hidden 1011 in dialog 102 are what make those two
    // controls impossible to click.
    const Dialog dialogs[] = {
        {102,
         "Vornak Exporter",
         271,
         79,
         {
             {1, ControlKind::default_push_button, "OK", 214, 20, 50, 14, cs::tabstop},
             {2, ControlKind::push_button, "Cancel", 214, 38, 50, 14, cs::tabstop},
             {1001, ControlKind::auto_radio_button, "Mesh", 15, 21, 33, 10, cs::group},
             {1002, ControlKind::auto_radio_button, "Animation", 15, 33, 44, 10, 0},
             {none, ControlKind::group_box, "File Type", 7, 6, 59, 58, 0},
             {1003, ControlKind::auto_radio_button, "Building", 15, 45, 44, 10, cs::disabled},
             {1009, ControlKind::auto_check_box, "Display Stats", 74, 13, 72, 11, cs::tabstop},
             {1011, ControlKind::auto_check_box, "Make Tri Strips", 74, 43, 69, 11, cs::tabstop | cs::hidden},
             {1010, ControlKind::auto_check_box, "Special Case", 74, 27, 72, 11, cs::tabstop},
         }},
        {103,
         "Export Stats",
         475,
         105,
         {
             {1, ControlKind::default_push_button, "OK", 418, 7, 50, 14, cs::tabstop},
             {2, ControlKind::push_button, "Cancel", 418, 24, 50, 14, cs::tabstop},
             {none, ControlKind::group_box, "Before", 14, 18, 195, 73, 0},
             {none, ControlKind::group_box, "After", 216, 18, 195, 73, 0},
             {1005, ControlKind::static_text, "Static", 21, 35, 178, 11, 0},
             {1006, ControlKind::static_text, "Static", 21, 48, 178, 11, 0},
             {1007, ControlKind::static_text, "Static", 21, 60, 178, 11, cs::hidden},
             {1008, ControlKind::static_text, "Static", 21, 73, 178, 11, cs::hidden},
             {1009, ControlKind::static_text, "Static", 222, 34, 178, 11, 0},
             {1010, ControlKind::static_text, "Static", 222, 47, 178, 11, 0},
             {1011, ControlKind::static_text, "Static", 222, 59, 178, 11, cs::hidden},
             {1012, ControlKind::static_text, "Static", 222, 72, 178, 11, cs::hidden},
         }},
    };
    for (const Dialog& expected : dialogs)
    {
        SCOPED_TRACE(expected.caption);
        const platform::DialogData* data = platform::find_dialog_template(module_.handle, expected.id);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->caption, expected.caption);
        EXPECT_EQ(data->style, platform::ds::modal_frame | platform::ds::caption | platform::ds::system_menu);
        EXPECT_EQ(data->width, expected.width);
        EXPECT_EQ(data->height, expected.height);
        EXPECT_EQ(data->font, "MS Sans Serif");
        EXPECT_EQ(data->font_points, 8u);
        // Fatal, because the loop below indexes both lists with the same counter.
        ASSERT_EQ(data->controls.size(), expected.controls.size());
        for (size_t i = 0; i < expected.controls.size(); ++i)
        {
            const Control& e = expected.controls[i];
            const platform::DialogControlData& c = data->controls[i];
            // Added to the caption trace above, so a failure names both the dialog and the
            // control. The eight text lines all read "Static" and are told apart by their ids.
            SCOPED_TRACE(e.text);
            EXPECT_EQ(c.id, e.id);
            EXPECT_EQ(c.kind, e.kind);
            EXPECT_EQ(c.text, e.text);
            EXPECT_EQ(c.x, e.x);
            EXPECT_EQ(c.y, e.y);
            EXPECT_EQ(c.width, e.width);
            EXPECT_EQ(c.height, e.height);
            EXPECT_EQ(c.style, e.style);
        }
    }
}

TEST_F(LoadedModuleTest, ControlsAreInitialisedOnce)
{
    // The counter belongs to the whole process and may already have moved in earlier tests, so
    // only the difference is checked.
    const unsigned common_before = platform::common_controls_init_count();
    module_.attach();
    // Thread notices reach the same entry point as the process attach and must not set off a
    // second initialisation.
    module_.dll_main(module_.handle, DLL_THREAD_ATTACH, nullptr);
    module_.dll_main(module_.handle, DLL_THREAD_DETACH, nullptr);
    ASSERT_EQ(services_.custom_controls.size(), 1u);
    EXPECT_EQ(services_.custom_controls[0], module_.handle);
    EXPECT_EQ(platform::common_controls_init_count(), common_before + 1);
}

TEST_F(LoadedModuleTest, EveryEntryPointCallReturnsOne)
{
    // The reasons come in the order a process would send them, so the module is attached before
    // the thread calls and detached at the end.
    for (unsigned reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH})
        EXPECT_EQ(module_.dll_main(module_.handle, reason, nullptr), 1) << reason;
}

TEST_F(LoadedModuleTest, DetachWithdrawsEverythingAndUnloadReallyUnloads)
{
    module_.attach();
    ASSERT_NE(module_.lib_class_desc(0), nullptr);
    // Copied while the module is open, because the lookups after detaching need the old value as
    // their key.
    void* handle = module_.handle;
    module_.detach();
    // Asked before close(), since the entry points can only be called while the module is loaded.
    EXPECT_EQ(module_.lib_class_desc(0), nullptr);
    EXPECT_EQ(platform::find_dialog_template(handle, 102), nullptr);
    EXPECT_EQ(platform::module_version(handle), nullptr);
    EXPECT_EQ(module_.lib_description(), nullptr);
    // Detaching only withdraws what was registered; the module stays in memory until close().
    ASSERT_TRUE(module_test::module_is_loaded());
    module_.close();
    EXPECT_FALSE(module_test::module_is_loaded());
}

// The module can be loaded again after an unload and starts afresh.
TEST_F(LoadedModuleTest, ReloadStartsAfresh)
{
    module_.attach();
    module_.detach();
    module_.close();
    ASSERT_FALSE(module_test::module_is_loaded());

    std::string error;
    // Opens into the same module_ object, so TearDown detaches and closes this second load.
    ASSERT_TRUE(module_.open(error)) << error;
    module_.attach();
    // The recording services outlive the first load, so there is one entry from each attach. State
    // surviving the unload could have suppressed the second one.
    EXPECT_EQ(services_.custom_controls.size(), 2u);
    ASSERT_NE(module_.lib_class_desc(0), nullptr);
    EXPECT_STREQ(module_.lib_description(), "Exports Scene into Quorv Animatable Object Format");
}

// A host that unloads without the detach call leaves no resources behind under the old handle.
TEST_F(LoadedModuleTest, UnloadWithoutDetachStillWithdrawsResources)
{
    module_.attach();
    void* handle = module_.handle;
    // Shows that the template was there to begin with; otherwise the null result after closing
    // would prove nothing.
    ASSERT_NE(platform::find_dialog_template(handle, 103), nullptr);
    // No detach goes before this, so the unloading itself has to withdraw the templates.
    module_.close();
    EXPECT_FALSE(module_test::module_is_loaded());
    EXPECT_EQ(platform::find_dialog_template(handle, 103), nullptr);
}

} // namespace
