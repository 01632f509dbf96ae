// The content drawn by the real renderer (SDL, offscreen, software): every layout in res/ draws
// without a missing picture or font, and draws something. Each frame is also written to
// content-previews/ in the build folder, to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ct/layout.h"
#include "ct/scene/color_layer.h"
#include "ct/storage/file_search.h"
#include "sdl/sdl_fixture.h"
#include "support/res_files.h"

namespace ct::test {
namespace {

namespace fs = std::filesystem;

constexpr Color4B kBackdrop{255, 0, 255, 255};

class ContentRender : public SdlTest {
  protected:
    void SetUp() override {
        start({640, 1138}, {640, 1138});
        const char* res = std::getenv("CHRONOTAP_RES");
        folder = res ? fs::path(res) : fs::path("res");
        FileSearch::getInstance()->setSearchPaths({folder.string()});
        FileSearch::getInstance()->purgeCache();
        LayoutLoader::destroyInstance();
        LayoutLoader::getInstance()->registerReader("LevelLayerReader",
                                                    [] { return NodeReader::getInstance(); });
        scene->addChild(ColorLayer::create(kBackdrop), -100);
        previews = fs::current_path() / "content-previews";
        fs::create_directories(previews);
    }
    void TearDown() override {
        LayoutLoader::destroyInstance();
        FileSearch::getInstance()->setSearchPaths({});
        FileSearch::getInstance()->purgeCache();
        SdlTest::TearDown();
    }

    // Pixels of `image` that are not the backdrop.
    static int drawn(const sdl::Image& image) {
        int count = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const Color4B c = pixelAt(image, x, y);
                count += !(c.r == kBackdrop.r && c.g == kBackdrop.g && c.b == kBackdrop.b);
            }
        }
        return count;
    }

    fs::path folder;
    fs::path previews;
};

TEST_F(ContentRender, EveryLayoutDrawsItsPicturesAndTexts) {
    int layouts = 0;
    for (const fs::path& layout : filesWithExtension(folder, ".csb")) {
        const std::string name = fs::relative(layout, folder).generic_string();
        SCOPED_TRACE(name);
        LogCapture log;
        Node* root = LayoutLoader::createNode(name);
        // Centred in the frame, whatever the layout's own size.
        root->setAnchorPoint({0, 0});
        const Size size = root->getContentSize();
        root->setPosition({320 - size.width / 2, 569 - size.height / 2});
        scene->addChild(root);
        manager->stepFrame();
        const sdl::Image image = app.captureFrame();
        std::string file = name;
        for (char& c : file) {
            c = c == '/' ? '_' : c;
        }
        sdl::writePng(image, (previews / (file + ".png")).string());
        // The level selection's root only holds the (empty, transparent) page view.
        if (name != "LevelLayer.csb") {
            EXPECT_GT(drawn(image), 2000);
        }
        for (const auto& line : log.lines()) {
            ADD_FAILURE() << line.text;
        }
        root->removeFromParent();
        ++layouts;
    }
    EXPECT_GT(layouts, 27);
}

}  // namespace
}  // namespace ct::test
