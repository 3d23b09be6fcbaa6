// Pictures of the pending scene block are decoded on a worker before the block is due,
// uploaded in bands between frames and handed to the layer when the block is applied;
// a file that changed since is loaded again, and what a layer shows never differs from
// loading at apply time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "compositor/PicturePrefetch.h"
#include "platform/fake/FakeGraphicsDevice.h"
#include "platform/fake/FakeTexture.h"
#include "tests/scene/SceneFixture.h"

namespace {

class PicturePrefetchTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        environment.prefetchPictures = true;
        environment.report = [this](const std::string& line) { reports.push_back(line); };
        // Photo A at once; photo B on layer 2 after 5 s; then a change of B's move.
        WriteFile("scenescript.txt",
                  "script=a.txt\nend\nwait=5\nscript=b.txt\nend\nwait=10\neffect=change\nscript=c.txt\nend\n");
        WriteFile("a.txt", Object(1, "source=first.jpg\n"));
        WriteFile("b.txt", Object(2, "source=second.jpg\n"));
        WriteFile("c.txt", Object(2, "source=second.jpg\nex=3\n"));
        WriteFile("first.jpg", "first\n");
        WriteFile("second.jpg", "second\n");
    }

    SceneEngine& Load() {
        SceneEngine& e = ReadyEngine();
        EXPECT_EQ(e.LoadSceneScript(0), S_OK);
        return e;
    }

    std::vector<FakeDecode> Decodes() {
        std::lock_guard<std::mutex> hold(Script().decodeMutex);
        return Script().decodes;
    }
    // Waits (a generous while, never timing anything) until `name` has been decoded.
    bool WaitForDecode(const std::string& name) {
        for (int i = 0; i < 2000; ++i) {
            const auto d = Decodes();
            if (std::any_of(d.begin(), d.end(), [&](const FakeDecode& x) { return x.name == name; })) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    int Count(const std::string& call) {
        return static_cast<int>(std::count(Script().calls.begin(), Script().calls.end(), call));
    }
    std::string TextureName(int layer) {
        auto* texture = dynamic_cast<FakeTexture*>(engine->LayerAt(layer).texture.get());
        return texture ? texture->Name() : "none";
    }
    void Advance(double seconds) {
        double t = seconds;
        engine->AdvanceScenes(t);
    }

    std::vector<std::string> reports;
};

TEST_F(PicturePrefetchTest, ThePendingBlocksPictureIsDecodedOnALowerPriorityWorkerAndUploadedInBands) {
    Script().decodedPictureRows = 3u << 20;  // 12 MiB: three bands of 4 MiB
    SceneEngine& e = Load();
    ASSERT_TRUE(WaitForDecode("second"));
    const FakeDecode decode = Decodes().back();
    EXPECT_NE(decode.thread, std::this_thread::get_id());
    EXPECT_GT(decode.niceness, ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
    EXPECT_EQ(Count("CreateTextureFromFileInMemory first"), 1) << "due at once: loaded when applied";

    for (int frame = 0; frame < 3; ++frame) e.RenderFrame(FALSE, FALSE, FALSE);
    EXPECT_EQ(Count("CreateTextureUpload second"), 1);
    EXPECT_EQ(Count("Continue second 1048576"), 1);
    EXPECT_EQ(Count("Continue second 2097152"), 1);
    EXPECT_EQ(Count("Continue second 3145728"), 1);
    EXPECT_EQ(TextureName(2), "none") << "the texture waits for its block";

    Advance(5.0);
    EXPECT_EQ(TextureName(2), "second");
    EXPECT_EQ(Count("Finish second"), 1);
    EXPECT_EQ(Count("CreateTextureFromFileInMemory second"), 0);

    // The change block names the picture layer 2 shows: nothing to decode for it.
    Advance(10.0);
    EXPECT_EQ(TextureName(2), "second");
    const auto all = Decodes();
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const FakeDecode& d) { return d.name == "second"; }), 1);
}

TEST_F(PicturePrefetchTest, AFileThatChangedAfterItsDecodeIsLoadedAgain) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        const char* shown;  // the texture the layer gets, loaded at apply time
    };
    auto setTimes = [](const std::string& path, time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    const Case cases[] = {
        {"rewritten longer", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "changed\n"; },
         "changed"},
        {"touched", [&](const std::string& p) { setTimes(p, 1000000000); }, "second"},
        {"replaced by another file of the same size",
         [&](const std::string& p) {
             std::ofstream(p + ".new", std::ios::binary) << "secone\n";
             setTimes(p + ".new", 900000000);
             std::filesystem::rename(p + ".new", p);
         },
         "secone"},
        {"removed", [](const std::string& p) { std::filesystem::remove(p); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("second.jpg", "second\n");
        setTimes(dataDir + "/second.jpg", 900000000);
        Script().calls.clear();
        Load();
        ASSERT_TRUE(WaitForDecode("second"));
        engine->RenderFrame(FALSE, FALSE, FALSE);
        c.change(dataDir + "/second.jpg");
        Advance(5.0);
        EXPECT_EQ(Count("Finish second"), 0);
        if (c.shown) {
            EXPECT_EQ(Count(std::string("CreateTextureFromFileInMemory ") + c.shown), 1);
        }
        EXPECT_EQ(TextureName(2), c.shown ? c.shown : "none");
        engine.reset();
        Script().decodes.clear();
    }
}

TEST_F(PicturePrefetchTest, AShowStartedAgainPrefetchesItsPendingBlockAgain) {
    // Every block gives its wait and kind: a scene block keeps what it does not give.
    WriteFile("scenescript.txt", "wait=0\neffect=photo\nscript=a.txt\nend\nwait=5\neffect=photo\nscript=b.txt\nend\n");
    SceneEngine& e = Load();
    ASSERT_TRUE(WaitForDecode("second"));
    Advance(5.0);
    ASSERT_EQ(TextureName(2), "second");
    e.LayerAt(2).texture.reset();
    e.LayerAt(2).filePath.clear();
    {
        std::lock_guard<std::mutex> hold(Script().decodeMutex);
        Script().decodes.clear();
    }
    ASSERT_EQ(e.LoadSceneScript(0), S_OK);
    EXPECT_TRUE(WaitForDecode("second"));
    Advance(5.0);
    EXPECT_EQ(TextureName(2), "second");
    EXPECT_EQ(Count("Finish second"), 2);
}

TEST_F(PicturePrefetchTest, ABlockDueBeforeItsDecodeEndsGetsThePictureAll) {
    // The second block is due 1 ms after the first: applied whether or not the worker
    // has finished, with the same result.
    WriteFile("scenescript.txt", "script=a.txt\nend\nwait=0.001\nscript=b.txt\nend\n");
    Load();
    Advance(0.001);
    EXPECT_EQ(TextureName(1), "first");
    EXPECT_EQ(TextureName(2), "second");
    EXPECT_EQ(Count("CreateTextureFromFileInMemory second") + Count("Finish second"), 1);
}

TEST_F(PicturePrefetchTest, APictureThatDoesNotDecodeLeavesTheLayerWithoutTextureAsBefore) {
    WriteFile("second.jpg", "broken picture\n");
    Load();
    ASSERT_TRUE(WaitForDecode("broken picture"));
    engine->RenderFrame(FALSE, FALSE, FALSE);
    Advance(5.0);
    EXPECT_EQ(TextureName(2), "none");
    EXPECT_TRUE(engine->LayerAt(2).animating);
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                            [](const std::string& r) { return r.find("cannot use the picture") != std::string::npos; }),
              1);
}

TEST_F(PicturePrefetchTest, WithoutPrefetchingNothingIsDecodedAhead) {
    environment.prefetchPictures = false;
    Load();
    Advance(5.0);
    EXPECT_EQ(TextureName(2), "second");
    EXPECT_TRUE(Decodes().empty());
    EXPECT_EQ(Count("CreateTextureFromFileInMemory second"), 1);
}

// The prefetch on its own: requests replaced while decoding, answers taken once, and
// destruction with work under way.
TEST(PicturePrefetchOwnTest, AnswersEachRequestOnceAndStopsWithWorkUnderWay) {
    FakeGraphicsScript script;
    FakeGraphicsDevice device(script);
    char pattern[] = "/tmp/lumo-prefetch-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::vector<PicturePrefetch::Request> many;
    for (int i = 0; i < 50; ++i) {
        const std::string host = dir + "/p" + std::to_string(i);
        std::ofstream(host, std::ios::binary) << "p" << i << "\n";
        many.push_back({"C:\\p" + std::to_string(i), host});
    }
    {
        PicturePrefetch prefetch(&device);
        prefetch.Replace(many);
        // The last one is likely not begun: taken on this thread then.
        std::unique_ptr<Texture> last = prefetch.Take("C:\\p49", dir + "/p49");
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(static_cast<FakeTexture*>(last.get())->Name(), "p49");
        EXPECT_EQ(prefetch.Take("C:\\p49", dir + "/p49"), nullptr) << "once";
        EXPECT_EQ(prefetch.Take("C:\\p1", dir + "/elsewhere"), nullptr) << "the text maps elsewhere now";
        EXPECT_EQ(prefetch.Take("C:\\unknown", dir + "/p2"), nullptr);
        prefetch.Replace({many[3]});
        EXPECT_FALSE(prefetch.Holds("C:\\p2"));
        EXPECT_TRUE(prefetch.Holds("C:\\p3"));
        prefetch.Replace(many);  // destroyed with most of these queued or decoding
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
