/*
 * Builds one character from its property list and relays between its components and the world's
 * delegate. init reads the settings and attaches status, render, position and movement in an order
 * where later steps use what earlier ones stored. Each frame, update pushes status and position to
 * the render before Node::update runs. The movement component calls back here: the status decides
 * whether it may step, each step redraws the picture, and an arrival is passed on to the delegate.
 * Taps and timeline events from the render take the same way out.
 */
#include "ZuTouchItem.h"

#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "ContentHelpers.h"
#include "ZuWorld.h"
#include "ct/base.h"
#include "ct/storage.h"

namespace {

// The property lists whose errors were named, by full path: another folder's file of the same
// name is another file.
std::unordered_set<std::string>& reportedFiles() {
    static std::unordered_set<std::string> reported;
    return reported;
}

}  // namespace

void ZuTouchItem::forgetReportedFiles() {
    reportedFiles().clear();
}

// Never returns, so a caller may dereference the component right after its null check.
void ZuTouchItem::missingComponent(const char* file, const char* function, int line) {
    ct::reportAssertion("0", "", file, function, line);
    std::abort();
}

ZuTouchItem* ZuTouchItem::create(const std::string& plistName, ZuWorld* world) {
    return ct::createAutoreleased<ZuTouchItem>(plistName, world);
}

// The order matters. _touchable selects the fallback status and gates taps, so it is read before
// both. The zone needs the picture's size, and the movement needs the position and the zone.
// Creating the movement gives the position a random starting point, which the last render update
// shows before the first frame.
bool ZuTouchItem::init(const std::string& plistName, ZuWorld* world) {
    if (!Node::init()) {
        return false;
    }
    _world = world;
    setupItemSetting(plistName);
    updateIsMainCharacter();
    setupStatus();
    setupRender();
    updateRenderWithStatus();
    updateMoveZone();
    setupPosition();
    setupMovie();
    updateRenderWithPosition();
    scheduleUpdate();
    return true;
}

ZuTouchItem::~ZuTouchItem() {
    unscheduleUpdate();
    _statusComponent.reset();
    _positionComponent.reset();
    _renderComponent.reset();
    _moveComponent.reset();
    _delegate = nullptr;
    _moveToTouchItem = nullptr;
}

void ZuTouchItem::setupItemSetting(const std::string& plistName) {
    _plistName = plistName;
    loadConfig(_settings, plistName);
    const std::string fullPath = ct::FileSearch::getInstance()->fullPathForFilename(plistName);
    // insert answers true only for a path not yet in the set, so the second character built from
    // the same list stays quiet. A file that was not found goes in under its plain name, so that
    // two missing files do not share the empty path.
    _reportErrors = reportedFiles().insert(fullPath.empty() ? plistName : fullPath).second;
}

void ZuTouchItem::updateIsMainCharacter() {
    _touchable = !readChecked(content::kNotTouch, ct::lookup(_settings, kNotTouchKey), _plistName,
                              kNotTouchKey, _reportErrors);
}

void ZuTouchItem::setupStatus() {
    addComponent(ZuTouchItemStatus::create(readChecked(content::itemStatus(_touchable),
                                                       ct::lookup(_settings, kStatusKey),
                                                       _plistName, kStatusKey, _reportErrors)));
}

void ZuTouchItem::setupRender() {
    const ct::Value& entry = ct::lookup(_settings, kRenderKey);
    // The plain lookup comes first; require is asked only when the entry is no map and this list's
    // errors have not been named yet.
    const ct::Value* settings = entry.getType() == ct::Value::Type::Map ? &entry : nullptr;
    if (settings == nullptr && _reportErrors) {
        settings = ct::require(_settings, kRenderKey, _plistName, ct::Value::Type::Map);
    }
    // Created even without settings, from an empty map, because updateRenderWithStatus stops the
    // program when there is no render.
    ZuTouchItemRender* render =
        ZuTouchItemRender::create(settings != nullptr ? settings->asValueMap() : ct::ValueMap{});
    addComponent(render);
    if (settings != nullptr && render->getConfigeName().empty() && _reportErrors) {
        ct::logContentError(_plistName, "Render.csd", "missing; the character has no picture");
    }
    // A character without render settings has no picture to tap.
    render->setTouchEnable(settings != nullptr && _touchable);
    render->setTouchDelegate(this);
}

void ZuTouchItem::setupPosition() {
    addComponent(ZuTouchItemPosition::create());
}

void ZuTouchItem::setupMovie() {
    // Null when there is no position to move. The character then stays where it is, and users of
    // getMove must check for null.
    ZuTouchItemMove* move = ZuTouchItemMove::create(getPosition(), _moveZone);
    if (move == nullptr) {
        return;
    }
    addComponent(move);
    move->setDelegate(this);
}

void ZuTouchItem::changeStatus(int32_t status) {
    if (ZuTouchItemStatus* component = getStatus()) {
        component->changeStatus(status);
    }
}

void ZuTouchItem::findComponentAgain(ct::RefPtr<ct::Component>& cached, const char* name) const {
    // A null answer is stored too, and findComponent then searches again at the next call.
    cached = getComponent(name);
}

float ZuTouchItem::getItemWidth() const {
    const ZuTouchItemRender* render = getRender();
    return render != nullptr ? render->getWidth() : 0;
}

float ZuTouchItem::getItemHeight() const {
    const ZuTouchItemRender* render = getRender();
    return render != nullptr ? render->getHeight() : 0;
}

void ZuTouchItem::moveToTouchItem(ZuTouchItem* target) {
    setMoveToTouchItem(target);
    ZuTouchItemMove* move = getMove();
    if (move != nullptr && target != nullptr) {
        // Hands over the target's own Position, not a copy: each step reads it anew, which is how
        // the walk follows a moving target. A null target only clears the stored one and starts no
        // walk.
        move->moveToDestination(target->getPosition(), kMoveToItemDuration);
    }
}

// Starts only the motion. The status must be TouchItemStatusMoveOut for the arrival to be reported
// as leaving the screen.
void ZuTouchItem::moveOutOfScreen(int32_t direction) {
    ZuTouchItemMove* move = getMove();
    const ZuTouchItemPosition* position = getPosition();
    if (move == nullptr || position == nullptr) {
        return;
    }
    const ct::Vec2 c = position->getPosition();
    // With a zone 800 wide, the right-hand target is x = 1000. From y = 300 the target's y lies
    // between 450 and 549.
    const float x =
        direction == MoveLeft ? kMoveOutLeftX : _moveZone.size.width + kMoveOutRightMargin;
    const float y = c.y + kMoveOutRise + static_cast<float>(lrand48() % kMoveOutRiseSpread);
    // This position belongs to no character, so the movement takes its width as 0 and does not
    // stop short beside it. The movement component keeps it alive by its own reference.
    ZuTouchItemPosition* target = ZuTouchItemPosition::create();
    target->setX(x);
    target->setY(y);
    // Constant speed: from (500, 300) to (-50, 450) is about 570 points, so 0.38 seconds.
    const float duration = std::fabs(c.distance(target->getPosition())) / kMoveOutSpeed;
    move->moveToDestination(target, duration);
}

int32_t ZuTouchItem::getFaceDirection() const {
    const ZuTouchItemPosition* position = getPosition();
    return position != nullptr ? position->getMoveDirection() : MoveRight;
}

void ZuTouchItem::updateItemStatus() {
    ZuTouchItemStatus* status = getStatus();
    if (status == nullptr) {
        missingComponent("Classes/ZuTouchItem.cpp", "void ZuTouchItem::updateItemStatus()",
                         __LINE__);
    }
    status->changeStatusToNext();
}

void ZuTouchItem::updateMoveZone() {
    const ZuTouchItemRender* render = getRender();
    if (render == nullptr) {
        ct::reportAssertion("render != nullptr", "", __FILE__, __func__, __LINE__);
    }
    const ct::Rect world = _world != nullptr ? _world->getMoveZone() : ct::Rect();
    const double w = render != nullptr ? render->getWidth() : 0;
    const double h = render != nullptr ? render->getHeight() : 0;
    // The zone bounds the picture's centre. A world zone of 1000 x 600 at (0, 0) and a picture of
    // 100 x 200 give origin (50, 200) and size 900 x 350. The movement component copied the zone
    // when it was created, so a later call here changes moveOutOfScreen but not the wandering.
    _moveZone = ct::Rect(static_cast<float>(world.origin.x + 0.5 * w),
                         static_cast<float>(world.origin.y + 0.5 * h + kZoneLift),
                         static_cast<float>(world.size.width - w),
                         static_cast<float>(world.size.height - h - kZoneShrink));
}

void ZuTouchItem::prefetchForUpdate() const {
    // The components and the picture lie apart on the heap and each is read in turn by the
    // update: ask for all of them, so their misses overlap and come before it (one kept after
    // it left is still held; a prefetch of null or of memory since freed never faults).
    Node::prefetchForUpdate();
    for (const ct::Component* component : {_statusComponent.get(), _positionComponent.get(),
                                           _renderComponent.get(), _moveComponent.get()}) {
        __builtin_prefetch(component);
        __builtin_prefetch(reinterpret_cast<const char*>(component) + 64);
    }
    __builtin_prefetch(_pictureSeen);
    __builtin_prefetch(reinterpret_cast<const char*>(_pictureSeen) + 64);
}

// If the movement steps during Node::update, ZuTouchItemMoveUpdatePosition pushes the new position
// to the render again, so the picture does not lag a frame behind.
void ZuTouchItem::update(float dt) {
    updateRenderWithStatus();
    updateRenderWithPosition();
    Node::update(dt);
}

void ZuTouchItem::describeProps(ct::ValueMap& props) const {
    props["status"] = getCurrentStatus();
    props["touchable"] = _touchable;
    if (const ZuTouchItemPosition* position = getPosition()) {
        props["x"] = position->getX();
        props["y"] = position->getY();
        props["moveDirection"] = position->getMoveDirection();
    }
}

void ZuTouchItem::ZuTIRenderTouchEvent(ZuTouchItemRender* render, ZuTIRenderTouchStatus phase) {
    (void)render;
    ct::log("ZuTIRenderTouchEvent %d", static_cast<int>(phase));
    // Only the start of a tap inside the picture is passed on; the other phases are just logged.
    if (_touchable && phase == TouchBeganInside && _delegate != nullptr) {
        _delegate->ZuTouchItemTouchEvent(this, getCurrentStatus());
    }
}

void ZuTouchItem::ZuTIRenderFrameEvent(ZuTouchItemRender* render, const std::string& name) {
    (void)render;
    if (_delegate != nullptr) {
        _delegate->ZuTouchItemFrameEvent(this, name);
    }
}

void ZuTouchItem::ZuTouchItemMoveUpdatePosition(ZuTouchItemPosition* position) {
    if (ZuTouchItemRender* render = getRender()) {
        render->updatePosition(position);
    }
    // Must follow each change of y: at y = 200 the order is 1300, in front of a character at y =
    // 300 with 1200.
    updateZOrder();
}

bool ZuTouchItem::ZuTouchItemMoveCanUpdatePosition() {
    const ZuTouchItemStatus* status = getStatus();
    if (status == nullptr) {
        missingComponent("Classes/ZuTouchItem.cpp",
                         "virtual bool ZuTouchItem::ZuTouchItemMoveCanUpdatePosition()", __LINE__);
    }
    const ZuTouchItemMove* move = getMove();
    switch (status->getStatus()) {
        case TouchItemStatusWalking:
            return true;
        case TouchItemStatusStop:
            // A standing character may step only to be placed; once it has left (0, 0) it holds
            // still.
            return move != nullptr && move->needBornPosition();
        case TouchItemStatusMoveOut:
            // Steps only while a target is set, so a character that has finished its flight does
            // not start wandering.
            return move != nullptr && move->isDestinationMove();
        default:
            return false;
    }
}

void ZuTouchItem::ZuTouchItemMoveDestinationDone(ZuTouchItemPosition* position) {
    (void)position;
    // The status tells the two kinds of arrival apart, as the movement component reports both
    // through this one call.
    if (getCurrentStatus() == TouchItemStatusMoveOut) {
        if (_delegate != nullptr) {
            _delegate->ZuTouchItemMoveOutOfScreen(this);
        }
        return;
    }
    if (_delegate != nullptr) {
        _delegate->ZuTouchItemMoveToTouchItem(_moveToTouchItem);
        // Cleared only after the call, so the delegate can still read the target from this
        // character while it handles the arrival.
        setMoveToTouchItem(nullptr);
    }
}
