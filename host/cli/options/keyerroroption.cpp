/*
 * Sets the key-error distance and its percent flag together, from a fixed default or from text.
 * parse_key_error returns the problem as a message and writes the options only once the text has
 * passed, so a refusal leaves them as they were.
 */
#include "host/cli/options/keyerroroption.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

void use_default_key_error(ImportOptions& options)
{
    options.key_error = 0.05;
    options.key_error_percent = true;
}

std::string parse_key_error(const std::string& text, ImportOptions& options)
{
    const bool percent = !text.empty() && text.back() == '%';
    const std::string number = percent ? text.substr(0, text.size() - 1) : text;
    if (number.empty())
        return "'" + text + "' is not a distance (give E in output units, or E% of the height)";
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // strtod skips leading spaces, so they need their own test; `end` catches trailing text, as in
    // "5mm".
    if (end != number.c_str() + number.size() || std::isspace(static_cast<unsigned char>(number.front())))
        return "'" + text + "' is not a distance (give E in output units, or E% of the height)";
    if (!std::isfinite(value))
        return "'" + text + "' is not a finite distance";
    // signbit also catches -0, which is not below zero.
    if (value < 0 || std::signbit(value))
        return "'" + text + "' is negative";
    if (percent && value > 100)
        return "'" + text + "' is more than the whole height";
    options.key_error = value;
    options.key_error_percent = percent;
    return {};
}
