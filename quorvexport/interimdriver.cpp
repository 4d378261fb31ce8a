// Stand-in for the export driver's state until the driver lands.
#include "quorvexport/quorvexport.h"

int display_stats = 0;
int special_case = 0;
HWND host_window = nullptr;

QuorvExport::~QuorvExport() = default;
