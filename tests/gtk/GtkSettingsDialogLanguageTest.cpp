// The GTK settings dialog in each language: the texts come from the catalogue by the
// locale set before GTK starts, and the template's arrangement holds in both: no text
// cut off, no two items on top of each other, every control inside its group box.
//
// Each language runs in a child process: this program again, with the locale in
// LUMO_GTK_TEST_LOCALE (read before GTK starts), running only this test, which then
// writes what the dialog shows into the file named by LUMO_GTK_TEST_RESULTS.
// With LUMO_DIALOG_SHOT=PREFIX in the environment, the child also saves the dialog as
// PREFIX-en.png or PREFIX-ja.png.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gtk/GtkSettingsDialog.h"
#include "platform/SettingsDialogView.h"
#include "platform/gtk/SettingsDialogTemplate.h"
#include "tests/gtk/ChildRun.h"
#include "tests/gtk/DialogDriver.h"
#include "tests/gtk/RecordingDialogEvents.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kLocaleDir = LUMO_BINARY_DIR "/locale";
const std::string kIcon = LUMO_BINARY_DIR "/icons/hicolor/128x128/apps/lumo-brivane.png";

struct Language {
    const char* tag;
    const char* locale;
    // The caption, the texts of the buttons in tab order, then the static items in
    // template order.
    std::vector<std::string> texts;
    const char* introAlignment;
    // The widths the template gives the white-balance buttons Auto, Indoor and Outdoor,
    // in dialog units.
    std::vector<int> whiteBalanceWidths;
};

const Language kEnglish{
    "en",
    "C.UTF-8",
    {"LUMO Brivane Screen Saver Setting",
     "OK", "Cancel", "Off", "On", "Auto", "Indoor", "Outdoor", "Hold", "On", "Off",
     "You can adjust the camera and BGM for this screen saver.", "BGM", "White balance", "Backlight compensation",
     "Brightness", "Contrast", "Hue", "Saturation", "Sharpness",
     "-", "-", "-", "-", "-", "+", "+", "+", "+", "+"},
    "center",
    {41, 42, 47}};

const Language kJapanese{
    "ja",
    "ja_JP.UTF-8",
    {"LUMO Brivane Screen Saver 設定",
     "OK", "ｷｬﾝｾﾙ", "なし", "あり", "オート", "屋内", "屋外", "ホールド", "あり", "なし",
     "スクリーンセーバー使用時のカメラの設定などができます", "音楽", "ホワイトバランス", "逆光補正",
     "明るさ", "コントラスト", "色合い", "色の濃さ", "シャープネス",
     "弱", "弱", "弱", "弱", "弱", "強", "強", "強", "強", "強"},
    "left",
    {34, 30, 30}};

void PrintTo(const Language& l, std::ostream* out) { *out << l.locale; }

// `widget`'s rectangle in the coordinates of `reference`.
GdkRectangle RectIn(GtkWidget* widget, GtkWidget* reference) {
    GdkRectangle rect{0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
    gtk_widget_translate_coordinates(widget, reference, 0, 0, &rect.x, &rect.y);
    return rect;
}

bool Overlap(const GdkRectangle& a, const GdkRectangle& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const GdkRectangle& inner, const GdkRectangle& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

bool Inside(const DialogRect& inner, const DialogRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

std::string Describe(const GdkRectangle& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// What the widget says: a button's or radio button's label, a text, a group box's label.
std::string TextOf(GtkWidget* widget) {
    if (GTK_IS_FRAME(widget)) return gtk_frame_get_label(GTK_FRAME(widget));
    if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
    if (GTK_IS_BUTTON(widget)) return gtk_button_get_label(GTK_BUTTON(widget));
    return "";
}

// The label that shows `widget`'s text, or null.
GtkWidget* LabelOf(GtkWidget* widget) {
    if (GTK_IS_LABEL(widget)) return widget;
    if (GTK_IS_FRAME(widget)) return gtk_frame_get_label_widget(GTK_FRAME(widget));
    if (GTK_IS_BUTTON(widget)) return gtk_bin_get_child(GTK_BIN(widget));
    return nullptr;
}

// The layout rules, checked on the running dialog.
void CheckLayout(const GtkDialogWidgets& w) {
    const DialogTemplate& t = SettingsDialogTemplate();
    GtkWidget* fixed = w.fixed;
    const GdkRectangle area = RectIn(fixed, fixed);

    struct Item {
        std::string name;
        GtkWidget* widget;
        DialogItem item;
    };
    std::vector<Item> controls, texts, boxes;
    for (size_t i = 0; i < t.controls.size(); ++i)
        controls.push_back({"control " + std::to_string(t.controls[i].id), w.tabOrder[i], t.controls[i]});
    for (size_t i = 0; i < t.statics.size(); ++i) {
        const Item item{"\"" + TextOf(w.statics[i]) + "\"", w.statics[i], t.statics[i]};
        (t.statics[i].kind == DialogItemKind::GroupBox ? boxes : texts).push_back(item);
    }

    // Every text is shown whole: its label has at least the room it asks for.
    for (const auto* group : {&controls, &texts, &boxes}) {
        for (const Item& item : *group) {
            GtkWidget* label = LabelOf(item.widget);
            if (!label) continue;
            int minimum = 0, natural = 0;
            gtk_widget_get_preferred_width(label, &minimum, &natural);
            const GdkRectangle rect = RectIn(label, fixed);
            int textWidth = 0, textHeight = 0;
            pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(label)), &textWidth, &textHeight);
            EXPECT_GE(rect.width, minimum) << item.name << " is cut off";
            EXPECT_GE(rect.width, textWidth) << item.name << " is cut off";
            EXPECT_GE(rect.height, textHeight) << item.name << " is cut off";
            if (!gtk_label_get_line_wrap(GTK_LABEL(label))) {
                EXPECT_GE(rect.width, natural) << item.name << " is cut off";
            }
            EXPECT_TRUE(Inside(rect, area)) << item.name << " at " << Describe(rect);
        }
    }

    // Controls and texts lie apart from each other and inside the dialog.
    std::vector<Item> solid = controls;
    solid.insert(solid.end(), texts.begin(), texts.end());
    for (size_t i = 0; i < solid.size(); ++i) {
        const GdkRectangle a = RectIn(solid[i].widget, fixed);
        EXPECT_TRUE(Inside(a, area)) << solid[i].name << " at " << Describe(a);
        for (size_t j = i + 1; j < solid.size(); ++j) {
            const GdkRectangle b = RectIn(solid[j].widget, fixed);
            EXPECT_FALSE(Overlap(a, b)) << solid[i].name << " at " << Describe(a) << " overlaps " << solid[j].name
                                        << " at " << Describe(b);
        }
    }

    // What the template puts in a group box is inside its frame, clear of its label, and
    // what it puts outside is outside.
    for (const Item& box : boxes) {
        const GdkRectangle frame = RectIn(box.widget, fixed);
        const GdkRectangle title = RectIn(LabelOf(box.widget), fixed);
        for (const Item& item : solid) {
            const GdkRectangle rect = RectIn(item.widget, fixed);
            if (Inside(item.item.rect, box.item.rect)) {
                EXPECT_TRUE(Inside(rect, frame)) << item.name << " at " << Describe(rect) << " is not inside "
                                                 << box.name << " at " << Describe(frame);
                EXPECT_FALSE(Overlap(rect, title)) << item.name << " covers the title of " << box.name;
            } else {
                EXPECT_FALSE(Overlap(rect, frame)) << item.name << " at " << Describe(rect) << " overlaps "
                                                   << box.name << " at " << Describe(frame);
            }
        }
    }
}

bool SaveScreenshot(GtkWidget* window, const std::string& path) {
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    gdk_display_sync(gdk_window_get_display(gdkWindow));
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, gdk_window_get_width(gdkWindow),
                                                 gdk_window_get_height(gdkWindow));
    if (!shot) return false;
    const bool saved = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return saved;
}

// The child's part: show the dialog, write its texts, check its layout.
void ShowAndRecord(const Language& language, const std::string& results) {
    GtkSettingsDialog dialog(kLocaleDir, kIcon);
    RecordingDialogEvents events(dialog);
    DialogDriver driver(dialog);
    driver.WaitUntilShown();
    driver.Do("record the texts and check the layout", [&] {
        const GtkDialogWidgets& w = driver.Widgets();
        std::ofstream out(results);
        out << gtk_window_get_title(GTK_WINDOW(w.window)) << "\n";
        for (GtkWidget* control : w.tabOrder)
            if (GTK_IS_BUTTON(control)) out << TextOf(control) << "\n";
        for (GtkWidget* item : w.statics) out << TextOf(item) << "\n";
        const bool centred = gtk_label_get_justify(GTK_LABEL(w.statics.front())) == GTK_JUSTIFY_CENTER;
        out << (centred ? "center" : "left") << "\n";
        // The size each white-balance button asks for, in dialog units as measured
        // against a slider's (175 units wide).
        int sliderWidth = 0, unused = 0;
        gtk_widget_get_size_request(w.controls.at(IDC_SLIDER_BRIGHTNESS), &sliderWidth, &unused);
        for (const int32_t id : {IDC_WB_AUTO, IDC_WB_INDOOR, IDC_WB_OUTDOOR}) {
            int width = 0;
            gtk_widget_get_size_request(w.controls.at(id), &width, &unused);
            out << (sliderWidth > 0 ? std::lround(width * 175.0 / sliderWidth) : -1) << "\n";
        }
        CheckLayout(w);
        if (const char* shot = std::getenv("LUMO_DIALOG_SHOT"); shot && *shot) {
            const std::string path = std::string(shot) + "-" + language.tag + ".png";
            EXPECT_TRUE(SaveScreenshot(w.window, path)) << path;
        }
    });
    driver.PressKey(XK_Escape);
    EXPECT_EQ(driver.Run(events), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");
}

class GtkSettingsDialogLanguageTest : public ::testing::TestWithParam<Language> {};

TEST_P(GtkSettingsDialogLanguageTest, TextsAndLayoutFollowTheLocale) {
    const Language& language = GetParam();
    if (const char* results = std::getenv("LUMO_GTK_TEST_RESULTS"); results && *results) {
        ShowAndRecord(language, results);
        return;
    }
    TempDir folder;
    const std::string results = folder.Path() + "/texts";
    ASSERT_EQ(RunTestInChild(CurrentTestName(), {std::string("LUMO_GTK_TEST_LOCALE=") + language.locale,
                                                 "LUMO_GTK_TEST_RESULTS=" + results}),
              0)
        << "the dialog in " << language.locale << " (its output is above)";

    std::ifstream in(results);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), language.texts.size() + 1 + language.whiteBalanceWidths.size());
    for (size_t i = 0; i < language.texts.size(); ++i) EXPECT_EQ(lines[i], language.texts[i]) << "text " << i;
    EXPECT_EQ(lines[language.texts.size()], language.introAlignment) << "alignment of the introductory text";
    for (size_t i = 0; i < language.whiteBalanceWidths.size(); ++i)
        EXPECT_EQ(lines[language.texts.size() + 1 + i], std::to_string(language.whiteBalanceWidths[i]))
            << "width of white-balance button " << i;
}

INSTANTIATE_TEST_SUITE_P(Languages, GtkSettingsDialogLanguageTest, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.tag); });

}  // namespace
