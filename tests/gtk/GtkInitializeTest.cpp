// Starting GTK without a display fails with a one-line reason (the executable shows it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/gtk/ChildRun.h"
#include "tests/support/TempDir.h"

namespace {

TEST(GtkInitializeTest, WithoutADisplayItFailsAndSaysWhy) {
    // In the child, the test environment has already tried and written the outcome.
    if (std::getenv("LUMO_GTK_TEST_NO_DISPLAY")) return;
    TempDir folder;
    const std::string results = folder.Path() + "/outcome";
    ASSERT_EQ(RunTestInChild(CurrentTestName(), {"LUMO_GTK_TEST_NO_DISPLAY=1", "LUMO_GTK_TEST_RESULTS=" + results}), 0);
    std::ifstream in(results);
    std::stringstream outcome;
    outcome << in.rdbuf();
    const std::string text = outcome.str();
    EXPECT_EQ(text.rfind("error: ", 0), 0u) << text;
    EXPECT_NE(text.find("display"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "more than one line: " << text;
}

}  // namespace
