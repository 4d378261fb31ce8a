// The walker's clips.
//
// "Walk": one stride of both legs in 1 s, keyed at 24 Hz (25 keys, the last equal to the
// first so the clip loops), LINEAR. Legs and arms swing about x in opposition, knees and
// elbows bend, feet pitch, the hips turn a little about y and bob twice per stride.
//
// "Idle": 1.5 s, STEP, the chest leaning forward and back by a few degrees (breathing), with
// keys every 0.375 s, times that fall between the frames of a 30 Hz grid.
#include "walker.h"

#include <cmath>

namespace walker
{
namespace
{

constexpr double pi = 3.14159265358979323846;

// sin by its series after reducing to [-pi, pi]: only +, -, * and / of doubles, which
// IEEE 754 rounds the same way everywhere (the maths library's sin may differ in the last
// bit between versions, and with it the file's bytes).
double sine(double x)
{
    x -= 2 * pi * std::floor(x / (2 * pi) + 0.5);
    double term = x;
    double sum = x;
    for (int n = 1; n <= 12; ++n)
    {
        term *= -x * x / ((2.0 * n) * (2.0 * n + 1));
        sum += term;
    }
    return sum;
}

double cosine(double x)
{
    return sine(x + pi / 2);
}

double radians(double degrees)
{
    return degrees * (pi / 180);
}

enum class Axis
{
    x,
    y
};

// A rotation of angle = base + amplitude * sin(phase + shift), in degrees, about one axis.
// About x, a positive angle swings a limb hanging along -y backwards (towards -z).
struct Swing
{
    int joint;
    Axis axis;
    double base;
    double amplitude;
    double shift;
};

constexpr Swing walk_swings[] = {
    {Hips, Axis::y, 0, -6, 0},
    {LeftUpperLeg, Axis::x, 0, -25, 0},
    {LeftLowerLeg, Axis::x, 20, 15, 90},
    {LeftFoot, Axis::x, 0, -10, 0},
    {RightUpperLeg, Axis::x, 0, 25, 0},
    {RightLowerLeg, Axis::x, 20, 15, 270},
    {RightFoot, Axis::x, 0, 10, 0},
    {LeftUpperArm, Axis::x, 0, 20, 0},
    {LeftLowerArm, Axis::x, -15, 8, 0},
    {RightUpperArm, Axis::x, 0, -20, 0},
    {RightLowerArm, Axis::x, -15, -8, 0},
};

constexpr int walk_keys_per_second = 24;
constexpr int walk_key_count = walk_keys_per_second + 1; // 0 s to 1 s inclusive
constexpr double hips_bob = 0.015;                       // metres, up at the passing pose

void push_rotation(std::vector<float>& out, Axis axis, double degrees)
{
    const double half = radians(degrees) / 2;
    const float s = static_cast<float>(sine(half));
    out.push_back(axis == Axis::x ? s : 0.0f);
    out.push_back(axis == Axis::y ? s : 0.0f);
    out.push_back(0.0f);
    out.push_back(static_cast<float>(cosine(half)));
}

Clip walk()
{
    Clip clip{"Walk", "LINEAR", {}, {}};
    for (int k = 0; k < walk_key_count; ++k)
        clip.times.push_back(static_cast<float>(double(k) / walk_keys_per_second));

    // The last key is computed at phase 0 again, so the loop closes exactly.
    auto phase = [](int k) { return 2 * pi * (k % walk_keys_per_second) / walk_keys_per_second; };
    for (const Swing& swing : walk_swings)
    {
        Channel channel{swing.joint, "rotation", {}};
        for (int k = 0; k < walk_key_count; ++k)
            push_rotation(channel.values, swing.axis,
                          swing.base + swing.amplitude * sine(phase(k) + radians(swing.shift)));
        clip.channels.push_back(std::move(channel));
    }

    // The bob moves the hips up and down about their rest translation.
    const std::array<float, 3> rest = joints()[Hips].translation;
    Channel bob{Hips, "translation", {}};
    for (int k = 0; k < walk_key_count; ++k)
    {
        bob.values.push_back(rest[0]);
        bob.values.push_back(static_cast<float>(rest[1] + hips_bob * cosine(2 * phase(k))));
        bob.values.push_back(rest[2]);
    }
    clip.channels.push_back(std::move(bob));
    return clip;
}

Clip idle()
{
    Clip clip{"Idle", "STEP", {0.0f, 0.375f, 0.75f, 1.125f, 1.5f}, {}};
    Channel lean{Chest, "rotation", {}};
    for (double degrees : {0.0, 2.0, 4.0, 2.0, 0.0})
        push_rotation(lean.values, Axis::x, degrees);
    clip.channels.push_back(std::move(lean));
    return clip;
}

} // namespace

std::vector<Clip> build_clips()
{
    std::vector<Clip> clips;
    clips.push_back(walk());
    clips.push_back(idle());
    return clips;
}

} // namespace walker
