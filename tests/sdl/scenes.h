#pragma once
// The six scenes of the SDL golden tests, built once: test_sdl_render.cpp draws them with
// minimal nodes straight through the renderer contract, test_sdl_nodes.cpp with the engine's
// own node kinds. A kit makes the nodes, the scene places them, so both draw the same layout.

#include <string>

#include "sdl/sdl_fixture.h"

namespace ct::test {

// The pictures of the scenes, written by the fixture: arrowImage() and checkerImage().
enum class ScenePicture { Arrow, Checker };

inline constexpr Color3B kSceneGrey{70, 70, 80};

class SceneKit {
  public:
    virtual ~SceneKit() = default;
    // A picture shown at `size` points, anchored at its centre; `mirrored` flips it left to right.
    virtual Node* picture(ScenePicture picture, Size size, bool mirrored = false) = 0;
    // A filled rectangle anchored at its bottom left corner, which follows its anchor point.
    virtual Node* rect(Size size, Color3B color) = 0;
    // Its children drawn only inside the circle (outside it when inverted).
    virtual Node* circularClip(Vec2 centre, float radius, bool inverted) = 0;
    // Text in the test font, wrapped at `width` points (0: never), lines centred; its content
    // size is the laid-out block.
    virtual Node* text(const std::string& text, float fontSize, float width) = 0;
    // Its children drawn through a grid over `area` (world points) whose vertices ripple out
    // from the centre.
    virtual Node* ripple(Rect area) = 0;
};

inline void addBackground(SceneKit& kit, Node* scene) {
    scene->addChild(kit.rect({160, 160}, kSceneGrey), -100);
}

// An arrow, the same mirrored, and one mirrored, stretched and turned: the blue mark moves to
// the top right when mirrored. Golden: mirrored_sprite.
inline void buildMirroredPictures(SceneKit& kit, Node* scene) {
    addBackground(kit, scene);
    auto* plain = kit.picture(ScenePicture::Arrow, {40, 24});
    plain->setPosition(50, 120);
    scene->addChild(plain);
    auto* mirrored = kit.picture(ScenePicture::Arrow, {40, 24}, true);
    mirrored->setPosition(50, 60);
    scene->addChild(mirrored);
    auto* turned = kit.picture(ScenePicture::Arrow, {40, 24});
    turned->setPosition(115, 80);
    turned->setScaleX(-1.5f);
    turned->setScaleY(2);
    turned->setRotation(30);
    scene->addChild(turned);
}

// A turned and scaled green square holding a turned white bar holding a turned arrow.
// Golden: nested_transforms.
inline void buildNestedTransforms(SceneKit& kit, Node* scene) {
    addBackground(kit, scene);
    auto* outer = kit.rect({60, 60}, {40, 140, 90});
    outer->setAnchorPoint({0.5f, 0.5f});
    outer->setPosition(80, 80);
    outer->setRotation(30);
    outer->setScale(1.5f);
    scene->addChild(outer);
    auto* middle = kit.rect({30, 20}, {240, 240, 240});
    middle->setPosition(40, 40);
    middle->setRotation(-60);
    outer->addChild(middle);
    auto* inner = kit.picture(ScenePicture::Arrow, {40, 24});
    inner->setPosition(15, 10);
    inner->setScale(0.5f);
    inner->setRotation(90);
    middle->addChild(inner);
}

// A blue panel at half opacity (x 10..150, y 95..145) cascading it to a white child
// (20..80, 105..135), which holds a white grandchild at half its own (50..70, 110..130); an
// orange bar (10..150, 15..65) cascading its colour to a checkerboard (50..90, 5..45).
// Golden: opacity_cascade.
inline void buildOpacityCascade(SceneKit& kit, Node* scene) {
    addBackground(kit, scene);
    auto* parent = kit.rect({140, 50}, {40, 120, 255});
    parent->setPosition(10, 95);
    parent->setOpacity(128);
    parent->setCascadeOpacityEnabled(true);
    scene->addChild(parent);
    auto* child = kit.rect({60, 30}, Color3B::WHITE);
    child->setPosition(10, 10);
    child->setCascadeOpacityEnabled(true);
    parent->addChild(child);
    auto* grandchild = kit.rect({20, 20}, Color3B::WHITE);
    grandchild->setPosition(30, 5);
    grandchild->setOpacity(128);
    child->addChild(grandchild);

    auto* tint = kit.rect({140, 50}, {255, 128, 0});
    tint->setPosition(10, 15);
    tint->setCascadeColorEnabled(true);
    scene->addChild(tint);
    auto* tinted = kit.picture(ScenePicture::Checker, {40, 40});
    tinted->setPosition(70, 25);
    tint->addChild(tinted);
}

// A checkerboard clipped to a circle, and beside it a yellow square with a round hole (an
// inverted clip). Golden: circular_clip.
inline void buildCircularClip(SceneKit& kit, Node* scene) {
    addBackground(kit, scene);
    auto* clip = kit.circularClip({60, 80}, 40, false);
    scene->addChild(clip);
    auto* picture = kit.picture(ScenePicture::Checker, {100, 100});
    picture->setPosition(60, 80);
    clip->addChild(picture);
    auto* hole = kit.circularClip({130, 80}, 15, true);
    scene->addChild(hole);
    auto* square = kit.rect({50, 50}, {250, 210, 30});
    square->setPosition(105, 55);
    hole->addChild(square);
}

struct WrappedText {
    Node* block = nullptr;  // three lines or more, centred on (80, 100)
    Node* year = nullptr;   // one line, its bottom centre on (80, 10)
};

// A sentence wrapped at 140 points in light yellow, and a year below it in light blue.
// Golden: label_wrapping.
inline WrappedText buildWrappedText(SceneKit& kit, Node* scene) {
    addBackground(kit, scene);
    WrappedText parts;
    parts.block = kit.text("The time machine travels through the years.", 16, 140);
    parts.block->setAnchorPoint({0.5f, 0.5f});
    parts.block->setPosition(80, 100);
    parts.block->setColor({255, 240, 200});
    scene->addChild(parts.block);
    parts.year = kit.text("2015", 30, 0);
    parts.year->setAnchorPoint({0.5f, 0});
    parts.year->setPosition(80, 10);
    parts.year->setColor({120, 230, 255});
    scene->addChild(parts.year);
    return parts;
}

// A checkerboard and a blue bar across it, through a rippling grid over (10, 10, 140, 140).
// Golden: ripple_frame. Answers the grid.
inline Node* buildRippleFrame(SceneKit& kit, Node* scene) {
    addBackground(kit, scene);
    auto* grid = kit.ripple(Rect(10, 10, 140, 140));
    scene->addChild(grid);
    auto* picture = kit.picture(ScenePicture::Checker, {140, 140});
    picture->setPosition(80, 80);
    grid->addChild(picture);
    auto* bar = kit.rect({140, 12}, {30, 60, 230});
    bar->setPosition(10, 74);
    grid->addChild(bar);
    return grid;
}

}  // namespace ct::test
