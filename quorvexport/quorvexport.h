#pragma once
// Stand-in declaration of the exporter until the export driver's own lands.
#include "hostsdk/plugin.h"

class QuorvExport : public SceneExport
{
public:
    QuorvExport() = default;
    ~QuorvExport() override;

    int ExtCount() override;
    const char* Ext(int n) override;
    const char* LongDesc() override;
    const char* ShortDesc() override;
    const char* AuthorName() override;
    const char* CopyrightMessage() override;
    const char* OtherMessage1() override;
    const char* OtherMessage2() override;
    unsigned int Version() override;
    void ShowAbout(HWND window) override;
    int DoExport(const char*, ExpInterface*, Interface*, int = 0, unsigned int = 0) override { return 0; }
    int SupportsOptions(int ext, unsigned int options) override;

    int file_type = 0;
    bool make_tri_strips = false;
    int before_stats[2] = {};
    int after_stats[2] = {};
};

extern int display_stats;
extern int special_case;
extern HWND host_window;
