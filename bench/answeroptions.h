#pragma once
// The options dialog of a benchmark's exports, answered as a script: OK with the file type
// the benchmark asks for in bench_file_type (mesh until it says otherwise).
#include "quorvexport/exportoptions.h"
#include "quorvexport/quorvexport.h"

#include <cstdint>

inline int32_t bench_file_type = file_type_mesh;

inline int answer_bench_options(QuorvExport& exporter, HWND)
{
    ExportChoices choices;
    choices.file_type = bench_file_type;
    apply_export_choices(exporter, choices);
    return 1;
}
