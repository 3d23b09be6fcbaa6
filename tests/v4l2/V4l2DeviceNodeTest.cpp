/*
 * Runs the V4L2 node wrapper and the camera controls built on it against three paths that are no
 * video device. The fixture lays out the paths in a temporary folder, and each test runs once per
 * path. One test checks the node's own return values and errno, the other what callers of the
 * controls see.
 */
#include "platform/v4l2/V4l2DeviceNode.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/v4l2/V4l2CameraControls.h"
#include "tests/support/TempDir.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct NodeCase {
    const char* name;
    int expectedErrno;
};

const NodeCase kNodes[] = {
    {"missing", ENOENT},
    {"regular-file", ENODEV},
    {"folder", EISDIR},
};

class V4l2DeviceNodeTest : public ::testing::TestWithParam<NodeCase> {
protected:
    // Nothing creates "missing", so that case stays an absent path.
    V4l2DeviceNodeTest() {
        dir.Write("regular-file", "no video device");
        std::filesystem::create_directory(std::filesystem::path(dir.Path()) / "folder");
    }
    std::string PathOf(const NodeCase& c) const { return dir.Path() + "/" + c.name; }

    TempDir dir;
};

TEST_P(V4l2DeviceNodeTest, OpenFailsAndLeavesNothingOpen) {
    V4l2DeviceNode node;
    // Cleared so that an errno left by an earlier call cannot pass for the one expected here.
    errno = 0;
    EXPECT_EQ(node.Open(PathOf(GetParam())), -1);
    EXPECT_EQ(errno, GetParam().expectedErrno);
    errno = 0;
    EXPECT_EQ(node.Ioctl(0, nullptr), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST_P(V4l2DeviceNodeTest, ControlsOnItFailCleanly) {
    V4l2CameraControls controls(std::make_unique<V4l2DeviceNode>(), PathOf(GetParam()));
    for (const VideoProcAmpProperty property : {VideoProcAmp_Brightness, VideoProcAmp_WhiteBalance}) {
        // -7 is a marker: finding it afterwards shows that a failed Get leaves both outputs
        // untouched.
        int32_t value = -7;
        int32_t flags = -7;
        EXPECT_EQ(controls.Get(property, &value, &flags), E_FAIL);
        EXPECT_EQ(value, -7);
        EXPECT_EQ(flags, -7);
        EXPECT_EQ(controls.Set(property, 1, VideoProcAmp_Flags_Manual), E_FAIL);
        EXPECT_EQ(controls.Set(property, 1, VideoProcAmp_Flags_Auto), E_FAIL);
    }
    // The failed Set calls must neither write into an ordinary file nor create the absent one.
    EXPECT_EQ(ReadFile(dir.Path() + "/regular-file"), "no video device");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/missing"));
}

INSTANTIATE_TEST_SUITE_P(V4l2, V4l2DeviceNodeTest, ::testing::ValuesIn(kNodes),
                         [](const ::testing::TestParamInfo<NodeCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest does not accept dashes in parameter names, so
                             // "regular-file" becomes "regularfile".
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
