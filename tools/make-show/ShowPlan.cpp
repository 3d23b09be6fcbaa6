/*
 * Turns measured photos and options into the text of a whole show: scene scripts, the object files
 * they name and a picture name for each photo. PlanShow first works out the visible world, writes
 * the bars and camera objects once, then gives each photo three object files (in, pan, out) and
 * the timed blocks that run them. Places hold the upright picture's centre and size, with 0, 0 at
 * mid-screen and y upwards, and become layer quads only when the text is written. One seeded Dice
 * serves all photos in turn, so the order of its draws shapes the result.
 */
#include "tools/make-show/ShowPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include "app/ScreenLayout.h"

namespace {

constexpr double kBarHeight = 30.0;
constexpr double kBarInset = 10.0;  // from the screen edge to the bar's centre line
// Neighbouring photos take turns on these two layers, so both can be on the screen during a
// crossfade.
constexpr int kUpperLayer = 2;
constexpr int kLowerLayer = 1;
constexpr double kLiveWidth = 80.0;  // the live picture and the replays, 4:3
constexpr double kReplayWidth = 38.0;
constexpr double kCameraIn = 1.2;   // seconds the camera pictures take to come in
constexpr double kCameraOut = 1.0;  // ... and to leave

// A number as the scripts write it: up to two decimals, no trailing zeros.
std::string Num(double value) {
    // Rounding comes first, then the zeros go: 1.50 gives 1.5, and 100.00 gives 100 because the
    // point stops the stripping before the whole part.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.001 prints as -0.00 and would otherwise be left as -0.
    if (s == "-0") s = "0";
    return s;
}

struct Place {
    double x = 0, y = 0, width = 0, height = 0;
};

// Straight-line mix of centre and size: f = 0 gives `a`, f = 1 gives `b`.
Place Between(const Place& a, const Place& b, double f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.width + (b.width - a.width) * f,
            a.height + (b.height - a.height) * f};
}

struct Motion {
    Place start, end;
};

// Each call takes one number from the engine, so a draw added, dropped or moved shifts the moves
// of the photos after it.
class Dice {
public:
    explicit Dice(uint32_t seed) : engine_(seed) {}
    // Uniform in [lo, hi], the same on every standard library.
    double Between(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(engine_()) / 4294967295.0); }
    bool Coin() { return (engine_() & 1u) != 0; }

private:
    std::mt19937 engine_;
};

// The start and end of a photo's slow move. A photo that keeps at least half of itself
// in view when it covers the screen covers it all the way (its edges stay outside the
// screen at both ends, and so in between); any other is shown whole between the bars.
Motion MoveFor(const Photo& photo, const WorldView& view, Dice& dice) {
    // From here on the photo is measured as it stands upright: 4000x3000 stored with a quarter
    // turn counts as 3000x4000.
    const bool turned = TurnFor(photo.orientation).swapsSides;
    const double pw = turned ? photo.height : photo.width, ph = turned ? photo.width : photo.height;
    // Each bar's inner edge lies 10 + 15 = 25 units from the screen edge, so 50 units of height
    // are lost to the two.
    const double innerHeight = view.height - 2 * (kBarInset + kBarHeight / 2);
    const double cover = std::max(view.width / pw, view.height / ph);
    // The share of the photo's area left between the bars at covering size. In a 320x180 view 130
    // units are free: a 4000x3000 photo becomes 320x240 and shows 0.54 of itself, so it covers; a
    // 3000x4000 one becomes 320x427, shows 0.30 and is fitted whole.
    const double shown = (view.width * innerHeight) / (pw * cover * ph * cover);
    Motion m;
    double zoomA, zoomB;
    if (shown >= 0.5) {
        // Even the smaller zoom is above 1, which leaves slack on both axes for the move; the coin
        // decides between zooming in and out.
        zoomA = 1.02;
        zoomB = dice.Between(1.12, 1.2);
        if (dice.Coin()) std::swap(zoomA, zoomB);
        // `ux` and `uy` are shares of the slack, from -1 to 1, where 1 puts an edge of the photo
        // exactly on the screen edge. At zoom 1.02 a 320 wide photo in a 320 wide view has 3.2
        // units to either side, so 0.9 moves it 2.88.
        auto at = [&](double zoom, double ux, double uy) {
            Place p;
            p.width = pw * cover * zoom;
            p.height = ph * cover * zoom;
            p.x = ux * (p.width - view.width) / 2;
            p.y = uy * (p.height - view.height) / 2;
            return p;
        };
        // At least 0.3 away from the middle, so that there is always some sideways travel.
        const double ux = dice.Between(0.3, 0.9) * (dice.Coin() ? 1 : -1);
        const double uy = dice.Between(-0.9, 0.9);
        m.start = at(zoomA, ux, uy);
        // The end lies on the other side of the centre and no farther out than the start, so it
        // stays within the 0.9 limit too.
        m.end = at(zoomB, -ux * dice.Between(0.2, 1.0), -uy * dice.Between(0.2, 1.0));
    } else {
        // The factors keep a margin at the sides and towards the bars, and the zooms below never
        // exceed 1, so the photo does not outgrow this size.
        const double fit = std::min(view.width * 0.92 / pw, innerHeight * 0.94 / ph);
        zoomA = 0.94;
        zoomB = 1.0;
        if (dice.Coin()) std::swap(zoomA, zoomB);
        // Limits the drift to the spare width: a panorama that already fills the 92 percent has no
        // room and only zooms, while a narrow photo moves at most 8 units from the middle.
        const double room = std::min(8.0, (view.width * 0.92 - pw * fit) / 2);
        const double drift = dice.Between(-room, room);
        m.start = {drift, 0, pw * fit * zoomA, ph * fit * zoomA};
        m.end = {-drift, 0, pw * fit * zoomB, ph * fit * zoomB};
    }
    return m;
}

// The quad that shows an upright place once the layer has turned it by `turn`.
Place QuadFor(const Place& upright, const OrientationTurn& turn) {
    // The centre is not affected by the turn. The swap comes before the negation, because the
    // mirror applies to the quad's own height: an upright 90x120 place for a Transposed photo
    // becomes 120 by -90.
    Place quad = upright;
    if (turn.swapsSides) std::swap(quad.width, quad.height);
    if (turn.mirrorsHeight) quad.height = -quad.height;
    return quad;
}

std::string PhotoObject(const std::string& picture, int layer, const OrientationTurn& turn, const Place& uprightFrom,
                        const Place& uprightTo, double alphaFrom, double alphaTo, double time) {
    const Place from = QuadFor(uprightFrom, turn), to = QuadFor(uprightTo, turn);
    // The angle is given once: it copies to the end angle, and change objects keep it.
    const std::string rot = turn.degrees != 0 ? "\nsrot = " + std::to_string(turn.degrees) : "";
    return "set\nlayer = " + std::to_string(layer) + "\nsource = " + picture + rot + "\nsx = " + Num(from.x) +
           "\nsy = " + Num(from.y) + "\nswidth = " + Num(from.width) + "\nsheight = " + Num(from.height) +
           "\nex = " + Num(to.x) + "\ney = " + Num(to.y) + "\newidth = " + Num(to.width) +
           "\neheight = " + Num(to.height) + "\nsalpha = " + Num(alphaFrom) + "\nealpha = " + Num(alphaTo) +
           "\ntime = " + Num(time) + "\nend\n";
}

// A change object: moves the layer on from where it is.
std::string ChangeObject(const std::string& picture, int layer, const OrientationTurn& turn, const Place& uprightTo,
                         double alphaTo, double time) {
    // No start values are written, since the layer goes on from its present state.
    const Place to = QuadFor(uprightTo, turn);
    std::string text = "set\nlayer = " + std::to_string(layer) + "\nsource = " + picture + "\nex = " + Num(to.x) +
                       "\ney = " + Num(to.y) + "\newidth = " + Num(to.width) + "\neheight = " + Num(to.height);
    // A negative `alphaTo` leaves the line out; the slow pan uses that because it has no fade of
    // its own.
    if (alphaTo >= 0) text += "\nealpha = " + Num(alphaTo);
    return text + "\ntime = " + Num(time) + "\nend\n";
}

std::string CameraObject(int layer, int tape, double wait, const Place& from, const Place& to, double rot,
                         double alphaFrom, double alphaTo, double time) {
    // Tape, wait and rotation are written only when they are not zero.
    std::string text = "set\nlayer = " + std::to_string(layer) + "\n";
    if (tape > 0) text += "tape = " + std::to_string(tape) + "\n";
    if (wait > 0) text += "wait = " + Num(wait) + "\n";
    text += "sx = " + Num(from.x) + "\nsy = " + Num(from.y) + "\nswidth = " + Num(from.width) +
            "\nsheight = " + Num(from.height) + "\nex = " + Num(to.x) + "\ney = " + Num(to.y);
    if (rot != 0) text += "\nsrot = " + Num(rot);
    return text + "\nsalpha = " + Num(alphaFrom) + "\nealpha = " + Num(alphaTo) + "\ntime = " + Num(time) +
           "\nend\n";
}

struct Block {
    // Seconds from the start of the scene script, not from the block before.
    double wait;
    std::string effect;
    std::string script;
};

std::string SceneText(std::vector<Block> blocks, const std::string& next) {
    // The sort must be stable: bars.txt and the first photo both start at 0, and the bars have to
    // stay first.
    std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.wait < b.wait; });
    std::string text =
        "# Written by lumo-brivane-make-show; it rewrites this folder when run again.\n\n";
    for (const Block& b : blocks) {
        text += "wait = " + Num(b.wait) + "\n";
        if (!b.effect.empty()) text += "effect = " + b.effect + "\n";
        text += "script = " + b.script + "\nend\n\n";
    }
    return text + "continue = " + next + "\nend\n";
}

// Part 0 is the entry script; part 1 becomes show-02.txt.
std::string ScriptName(size_t part) {
    if (part == 0) return "scenescript.txt";
    char name[32];
    std::snprintf(name, sizeof name, "show-%02zu.txt", part + 1);
    return name;
}

}  // namespace

WorldView WorldViewFor(int screenWidth, int screenHeight) {
    int32_t buttonX = 0, buttonY = 0;
    DefaultButtonPlace(screenWidth, screenHeight, buttonX, buttonY);
    const ScreenLayout layout = ComputeScreenLayout(screenWidth, screenHeight, buttonX, buttonY);
    // The saver's camera distance for each layout class.
    double distance = 248;
    switch (layout.layoutClass) {
        case 0: distance = 250; break;
        case 1: distance = 205; break;
        case 2: distance = 200; break;
        case 4: distance = 264; break;
        default: break;
    }
    WorldView view;
    // Half of a 45 degree vertical field of view is pi / 8. A distance of 200 gives a height of
    // about 165.7, and a 16:9 screen then a width of about 294.6.
    view.height = 2 * distance * std::tan(std::numbers::pi / 8);
    view.width = view.height * screenWidth / screenHeight;
    return view;
}

PlannedShow PlanShow(const std::vector<Photo>& photos, const ShowOptions& options) {
    PlannedShow show;
    const WorldView view = WorldViewFor(options.screenWidth, options.screenHeight);
    const double d = options.secondsPerPhoto;
    // At most a third of the photo's time, so short photos still stand between their fades: 6
    // seconds give 1.5, 3 seconds give 1.
    const double fade = std::min(1.5, d / 3);
    int cameraEvery = options.cameraEvery;
    if (cameraEvery > 0 && d < kMinSecondsForCamera) {
        show.note = "no camera scenes: they need --seconds-per-photo 4 or more";
        cameraEvery = 0;
    }
    Dice dice(options.seed);

    // The fixed objects: bars, the camera pictures, the quiet hold.
    const double halfW = view.width / 2, halfH = view.height / 2;
    // Wider than the view, so the bar's ends lie 10 units outside the screen on each side.
    const Place bar{0, halfH - kBarInset, view.width + 20, kBarHeight};
    std::string bars = "# The white bars across the top and the bottom.\n";
    for (int i = 0; i < 2; ++i) {
        const double y = i == 0 ? bar.y : -bar.y;
        bars += "\nset\nlayer = " + std::to_string(26 + i) + "\nsource = white.jpg\nsx = 0\nsy = " + Num(y) +
                "\nswidth = " + Num(bar.width) + "\nsheight = " + Num(bar.height) + "\nsalpha = 235\nend\n";
    }
    // The right edge of the live picture stops 12 units inside the screen, and its waiting place
    // starts 20 units outside. The replays stand 40 apart at 38 wide, which leaves a gap of 2.
    const Place live{halfW - 52, 22, kLiveWidth, kLiveWidth * 0.75};
    const Place liveAway{halfW + kLiveWidth / 2 + 20, 22, kLiveWidth, kLiveWidth * 0.75};
    const Place replay1{halfW - 72, -35, kReplayWidth, kReplayWidth * 0.75};
    const Place replay3{halfW - 32, -35, kReplayWidth, kReplayWidth * 0.75};
    const Place replayAway1{halfW + 30, -35, kReplayWidth, kReplayWidth * 0.75};
    const Place replayAway3{halfW + 40, -35, kReplayWidth, kReplayWidth * 0.75};
    const std::string liveIn = "# The live picture slides in at the right (without a camera, its card).\n\n" +
                               CameraObject(8, 0, 0, liveAway, live, 0, 255, 255, kCameraIn);
    const std::string liveOut = "# The live picture leaves to the right.\n\n" +
                                CameraObject(8, 0, 0, live, liveAway, 0, 255, 255, kCameraOut);
    const std::string replaysIn = "# The replays of 6 and 12 seconds ago, under the live picture.\n\n" +
                                  CameraObject(6, 1, 0, replayAway1, replay1, -4, 0, 255, kCameraIn) + "\n" +
                                  CameraObject(7, 3, 0.2, replayAway3, replay3, 4, 0, 255, kCameraIn);
    const std::string replaysOut = "# The replays fade away to the right.\n\n" +
                                   CameraObject(6, 1, 0, replay1, replayAway1, -4, 255, 0, kCameraOut) + "\n" +
                                   CameraObject(7, 3, 0, replay3, replayAway3, 4, 255, 0, kCameraOut);

    // Must stay the first entry, because the text of part 0 is stored through index 0 at the end
    // of the loop.
    show.files.push_back({"scenescript.txt", ""});  // filled in below
    show.files.push_back({"bars.txt", bars});
    show.files.push_back({"hold.txt", "# Holds the picture as it is: no objects.\n"});
    if (cameraEvery > 0) {
        show.files.push_back({"live-in.txt", liveIn});
        show.files.push_back({"live-out.txt", liveOut});
        show.files.push_back({"replays-in.txt", replaysIn});
        show.files.push_back({"replays-out.txt", replaysOut});
    }

    // Rounded up, so a single photo beyond a full script gets a script of its own.
    const size_t parts = (photos.size() + kPhotosPerScript - 1) / kPhotosPerScript;
    for (size_t part = 0; part < parts; ++part) {
        std::vector<Block> blocks;
        blocks.push_back({0, "photo", "bars.txt"});
        const size_t first = part * kPhotosPerScript;
        const size_t count = std::min(kPhotosPerScript, photos.size() - first);
        double lastT = 0;
        for (size_t j = 0; j < count; ++j) {
            const size_t index = first + j;
            char base[32];
            // Numbered through the whole show and not per script, so object files of different
            // parts cannot share a name.
            std::snprintf(base, sizeof base, "photo-%03zu", index + 1);
            const std::string picture = std::string(base) + photos[index].extension;
            show.photoNames.push_back(picture);
            const Motion m = MoveFor(photos[index], view, dice);
            const OrientationTurn turn = TurnFor(photos[index].orientation);
            const double t = static_cast<double>(j) * d;
            lastT = t;
            // Goes by the place within the part, so each script begins on the upper layer.
            const bool upper = j % 2 == 0;
            const int layer = upper ? kUpperLayer : kLowerLayer;
            // The incoming photo fades in over the fade on the upper layer; on the lower
            // one, faster, while the photo above it fades away. It moves at one speed
            // from its start to its end over the photo's time and the next fade.
            const double fadeIn = upper ? fade : fade / 2;
            const double total = d + fade;
            // Where the slow move stands when the fade-in ends. With 6 seconds a photo the move
            // takes 7.5: an upper photo fades in for 1.5 and has covered 0.2 of the way, a lower
            // one for 0.75 and 0.1. The pan does the rest in the remaining time, which keeps the
            // speed even.
            const Place afterFade = Between(m.start, m.end, fadeIn / total);
            show.files.push_back({std::string(base) + "-in.txt",
                                  "# " + picture + " fades in.\n\n" +
                                      PhotoObject(picture, layer, turn, m.start, afterFade, 0, 255, fadeIn)});
            show.files.push_back({std::string(base) + "-pan.txt", "# " + picture + " moves on slowly.\n\n" +
                                                                      ChangeObject(picture, layer, turn, m.end, -1,
                                                                                   total - fadeIn)});
            blocks.push_back({t, "photo", std::string(base) + "-in.txt"});
            blocks.push_back({t + fadeIn, "change", std::string(base) + "-pan.txt"});
            // The photo before fades out on its way to its end, which it reaches when
            // the fade is over.
            const bool lastOfPart = j + 1 == count;
            const bool nextUpper = !upper;
            // An upper photo takes the whole fade to uncover the one below. A lower one waits for
            // half of it while the next photo builds up above, then goes. The last of a part has
            // no successor here and uses the full fade.
            const double outTime = lastOfPart ? fade : (nextUpper ? fade / 2 : fade);
            show.files.push_back({std::string(base) + "-out.txt",
                                  "# " + picture + " fades out.\n\n" +
                                      ChangeObject(picture, layer, turn, m.end, 0, outTime)});
            // Counted back from the end of the move, so each fade-out ends at t + d + fade: with 6
            // seconds, an upper photo starts at t + 6 and a lower one at t + 6.75.
            const double outAt = t + d + fade - outTime;
            blocks.push_back({outAt, "change", std::string(base) + "-out.txt"});
            if (cameraEvery > 0 && (index + 1) % static_cast<size_t>(cameraEvery) == 0) {
                // The shortest case, 4 seconds, has a fade of 1.33: the live picture is in place
                // at 2.53 and leaves at 2.8. Leaving ends 0.2 seconds before the next photo
                // starts.
                blocks.push_back({t + fade, "camera", "live-in.txt"});
                blocks.push_back({t + fade + 0.4, "movie", "replays-in.txt"});
                blocks.push_back({t + d - kCameraOut - 0.2, "camera", "live-out.txt"});
                blocks.push_back({t + d - kCameraOut - 0.2, "movie", "replays-out.txt"});
            }
        }
        // Placed a quarter of a second after the last fade-out has ended; the empty effect leaves
        // the effect line out.
        blocks.push_back({lastT + d + fade + 0.25, "", "hold.txt"});
        // The last part leads back to part 0, so the show runs in a ring; a single part continues
        // with itself.
        const std::string text = SceneText(blocks, ScriptName(part + 1 < parts ? part + 1 : 0));
        if (part == 0) show.files[0].text = text;
        else show.files.push_back({ScriptName(part), text});
    }
    return show;
}
