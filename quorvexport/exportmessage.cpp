#include "quorvexport/exportmessage.h"

#include "platform/debugoutput.h"

#include <cstdarg>
#include <cstdio>

void export_message(const char* format, ...)
{
    // Long node names are cut rather than lost; the message still says what went wrong.
    char text[1024];
    const int prefix = std::snprintf(text, sizeof text, "QuorvExport: ");
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text + prefix, sizeof text - prefix - 1, format, arguments);
    va_end(arguments);
    std::size_t length = 0;
    while (text[length])
        ++length;
    text[length] = '\n';
    text[length + 1] = '\0';
    platform::output_debug_string(text);
}
