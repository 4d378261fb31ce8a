// Which bones take key times from the nodes above them, on a hand-made tree:
//   0 Stage -- 1 Hips -- 2 Spine -- 3 Arm -- 4 Hand
// (entries in the host's parent order). Stage and Hips are no bones; each case says which
// entries are keyed, and which bones each mesh has.
#include "host/import/reshape/ancestormotion.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Times = std::vector<std::vector<TimeValue>>;

TEST(AncestorMotion, ABoneTakesTheKeyTimesOfTheNonBonesUpToTheNextBone)
{
    const std::vector<int> parent{-1, 0, 1, 2, 3};
    struct Case
    {
        const char* name;
        Times planned;
        std::vector<std::vector<int>> mesh_bones;
        Times carried;
    };
    const Case cases[] = {
        {"nothing above the root moves: unchanged",
         {{}, {}, {0, 160}, {}, {}},
         {{2, 3, 4}},
         {{}, {}, {0, 160}, {}, {}}},
        {"the root joins its own times to those of every moving node above it",
         {{0, 480}, {160}, {0, 320}, {}, {}},
         {{2, 3, 4}},
         {{0, 480}, {160}, {0, 160, 320, 480}, {}, {}}},
        {"a still root is keyed where the node above it is",
         {{}, {0, 800}, {}, {}, {}},
         {{2, 3, 4}},
         {{}, {0, 800}, {0, 800}, {}, {}}},
        {"a bone below a bone takes nothing: its keys are relative to that bone",
         {{}, {}, {0, 800}, {}, {}},
         {{2, 3, 4}},
         {{}, {}, {0, 800}, {}, {}}},
        // Spine is a bone of the body but sits above the glove's root: the glove's Hand is
        // keyed for Spine's and Arm's motion, the body's bones are left alone.
        {"each mesh's bones walked with its own set",
         {{}, {}, {0, 320}, {160}, {}},
         {{2, 3, 4}, {4}},
         {{}, {}, {0, 320}, {160}, {0, 160, 320}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(carry_ancestor_motion(c.planned, parent, c.mesh_bones), c.carried) << c.name;
}

} // namespace
