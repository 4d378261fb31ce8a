#include "host/tools/reportformat.h"

#include <cmath>
#include <cstdio>

std::string number_text(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value == 0 ? 0.0 : value); // no "-0"
    return text;
}

std::string vector_text(const float* values, int count)
{
    std::string out = "(";
    for (int i = 0; i < count; ++i)
        out += (i ? ", " : "") + number_text(values[i]);
    return out + ")";
}

std::string grouped_count(std::uint64_t value)
{
    std::string digits = std::to_string(value), out;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

nlohmann::ordered_json json_number(float value)
{
    return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json json_floats(const float* values, int count)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i)
        out.push_back(json_number(values[i]));
    return out;
}

nlohmann::ordered_json json_problems(const FileProblems& problems)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (int i = 0; i < problems.kept_count(); ++i)
    {
        const FileProblem& problem = problems.at(i);
        out.push_back(
            {{"offset", problem.offset},
             {"chunk", problem.chunk >= 0 ? nlohmann::ordered_json(problem.chunk) : nlohmann::ordered_json(nullptr)},
             {"message", problem.text}});
    }
    return out;
}

std::string json_text(const nlohmann::ordered_json& report)
{
    // Invalid UTF-8 in a bone name is replaced, not thrown on: the file is the user's.
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
