/*
 * Turns the key error option into a distance, has the scene's baked keys reduced within it, and
 * stores the outcome in the report, from which the summary line is built.
 */
#include "host/import/present/keyerror.h"

#include "host/scene/keyreduce.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

bool reduces_keys(const ImportOptions& options)
{
    return options.bake_clip && !options.source_keys && options.key_error > 0;
}

void reduce_clip_keys(const ImportOptions& options, Scene& scene, ImportReport& report)
{
    // A percentage is taken of the character's height: 0.5 on a height of 180 gives 0.9.
    const double error =
        options.key_error_percent ? options.key_error / 100.0 * measured_height(scene) : options.key_error;
    // Negated so that a NaN error returns too.
    if (!(error > 0))
        return;
    const KeyReduction reduction = reduce_baked_keys(scene, error);
    report.key_reduction = {reduction.total, reduction.kept, reduction.stated, reduction.worst};
    // Must be set before key_reduction_line runs, which otherwise returns an empty string.
    report.keys_reduced = true;
    // A clip that moves no bone has nothing to say.
    if (reduction.total > 0)
        report.notes.push_back(key_reduction_line(report));
}

std::string key_reduction_line(const ImportReport& report)
{
    if (!report.keys_reduced)
        return {};
    const auto& r = report.key_reduction;
    char text[200];
    std::snprintf(text, sizeof text,
                  "keys reduced: %zu of %zu bone keys kept (%.1f%%), every vertex within %.3g of the full bake "
                  "(--key-error %.3g)", r.kept,
                  r.total, r.total ? 100.0 * double(r.kept) / double(r.total) : 100.0, r.worst, r.stated);
    return text;
}
