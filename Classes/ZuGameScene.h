#pragma once

#include "ZuLevelInfo.h"
#include "ZuWorld.h"
#include "ct/base.h"
#include "ct/scene.h"

class TopBar;
namespace ct::ui {
class ImageView;
}  // namespace ct::ui

// The in-game layer of one level: the level's world inside a grid node (for the stage-end ripple),
// the top bar, the bottom bar and a level selection. As the world's delegate it takes one event
// per collected character: a point, the one-time guides and, at the stage's last point, the
// stage end (ripple, cover, message box, home) or, once every level is done, the game over.
class ZuGameScene : public ct::Layer, public ZuWorldDelegate {
  public:
    // A new engine scene holding a new game scene of `levelInfo`.
    static ct::Scene* sceneWith(ZuLevelInfo* levelInfo);
    static ZuGameScene* createWith(ZuLevelInfo* levelInfo);
    bool initWith(ZuLevelInfo* levelInfo);
    ~ZuGameScene() override;

    [[nodiscard]] virtual ZuLevelInfo* getLevelInfo() const { return _levelInfo; }
    virtual void setLevelInfo(ZuLevelInfo* levelInfo);
    [[nodiscard]] virtual ZuWorld* getGameLayer() const { return m_gameLayer; }
    virtual void setGameLayer(ZuWorld* gameLayer);
    [[nodiscard]] virtual TopBar* getTopBar() const { return _topBar; }
    virtual void setTopBar(TopBar* topBar) { _topBar = topBar; }
    void onEventCollectTouchItem(ZuTouchItem* item) override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void setupView();
    void setupGameLayer();
    void updateGameLayer(ZuLevelInfo* levelInfo);
    void setupTopBar();
    void setupButtomBar();
    void updateTobBar();
    void currentStageDone();
    // Icon advertisements are not part of this game; the hooks stay empty.
    void showIconAd() {}
    void dismissIconAd() {}

    [[nodiscard]] bool isStageEnded() const { return _stageEnded; }
    [[nodiscard]] ct::ui::ImageView* getGuideArrow() const { return _guideArrow; }

  private:
    // The use-item guide: its panel, and the blinking arrow on the top bar until the panel closes.
    void showUseItemGuide(const ct::ValueMap& pages);
    // The closing screen of the play-through named by the turn; home when it is missing.
    void showGameOver();

    ct::RefPtr<ZuLevelInfo> _levelInfo;
    ct::RefPtr<ZuWorld> m_gameLayer;
    TopBar* _topBar = nullptr;  // not owned: our child
    bool _stageEnded = false;
    ct::ui::ImageView* _guideArrow = nullptr;  // not owned: the top bar's child
};
