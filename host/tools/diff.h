#pragma once
// `quorv diff A B`: two written files of the same kind compared structurally and numerically.
// Floats are equal when their difference is at most the tolerance (absolute, per float);
// quaternions are equal when either q or -q is, component by component, since both are the
// same rotation. The first differences are listed with their place: mesh, bone (by name; in
// an animation file by its depth-first number, named after a mesh file when one is given),
// vertex or key index, and field. Text, or JSON (schema "quorv-diff/1", docs/json-reports.md).
#include "host/tools/toolresult.h"

#include <string>

struct DiffOptions
{
    double tolerance = 0;
    std::string names_from; // a mesh file naming an animation's bones; empty: numbers only
    bool json = false;
    int listed = 20; // differences listed; all are counted
};

ToolResult run_diff(const std::string& a, const std::string& b, const DiffOptions& options);
