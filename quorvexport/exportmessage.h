#pragma once
// Why an export failed, on the debugger output: the host shows it when DoExport returns 0.
// Every message reads "QuorvExport: <text>" and ends with a line feed.
#include "hostsdk/inode.h"

void export_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A node's name for a message ("" for a node without one).
inline const char* node_name(INode* node)
{
    const char* name = node ? node->GetName() : nullptr;
    return name ? name : "";
}
