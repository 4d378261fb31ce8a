/*
 * Writes one setting to an ini file and reads it back: under names in other letter case, with the
 * default for an absent key, and as plain text in the file that the relative name created in the
 * temporary directory.
 */
#include "basic/str.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

TEST(String, SettingsAreReadAndWrittenThroughProfileFiles)
{
    quorv_test::TempDir dir(true);
    String file(".\\vornak.ini");
    String value("12.5");
    EXPECT_TRUE(value.write_profile(String("PROFILING"), String("Frequency"), file));

    String read;
    read.read_profile(String("profiling"), String("FREQUENCY"), String("0"), file);
    EXPECT_TRUE(read.equals("12.5"));
    read.read_profile(String("PROFILING"), String("Query"), String("-1"), file);
    EXPECT_TRUE(read.equals("-1"));
    read.read_profile(String("PROFILING"), String("Missing"), String(), file);
    EXPECT_TRUE(read.is_empty());
    EXPECT_NE(quorv_test::read_file(dir.file("vornak.ini")).find("Frequency=12.5"), std::string::npos);
}
