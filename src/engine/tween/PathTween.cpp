// The path tween: world position along a CurvePath from the object's start position through the
// given waypoints, with waypoint callbacks and optional look-ahead orientation.
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/internal/TweenArgs.h"

namespace engine {

namespace {

// Moves an object's world position to the curve distance given by the tween's eased progress,
// optionally turning it to face along the path. Tweens::Path checks the arguments and hands a
// PathTween to the TweenSystem. The base class then calls Begin once after the delay, BeginCycle
// as a cycle starts and Apply for each step. The curve exists only from Begin on, so
// ChangeMagnitude and Apply depend on that order. Apply places and orients the object before
// reporting waypoints, so callbacks see the new position and may kill or complete the tween.
class PathTween final : public TweenCore {
public:
    PathTween(Transform& transform, std::vector<glm::vec3> waypoints, float duration, PathOptions options, Ease ease)
        : TweenCore(duration, ease), _transform(&transform), _waypoints(std::move(waypoints)), _options(options) {
        SetTarget(&transform.GetGameObject());
    }

    bool SupportsSpeedBased() const override { return true; }
    const char* KindName() const override { return "path"; }
    // Callbacks chain in the order added; if an earlier one throws, the later ones are skipped for
    // that waypoint.
    void AddOnWaypointChange(std::function<void(int)> fn) override {
        if (!IsActive() || !fn) return;
        if (!_onWaypoint) {
            _onWaypoint = std::move(fn);
            return;
        }
        _onWaypoint = [first = std::move(_onWaypoint), second = std::move(fn)](int i) {
            first(i);
            second(i);
        };
    }

protected:
    void Begin() override {
        std::vector<glm::vec3> points;
        points.reserve(_waypoints.size() + 1);
        // Read here rather than in the constructor, so the curve starts wherever the object is
        // once the delay ends.
        points.push_back(_transform->Position());
        points.insert(points.end(), _waypoints.begin(), _waypoints.end());
        _path.emplace(std::move(points), _options.Type, _options.Resolution);
        // Incremental loops add this once per finished loop: from (0,0,0) to a last waypoint at
        // (10,0,0), the third loop runs 20 units further along x.
        _shift = _path->Points().back() - _path->Points().front();
    }

    double ChangeMagnitude() const override { return _path->Length(); }

    // With 4 waypoints a backward cycle starts at index 2 and counts down to 0; with one waypoint
    // it starts at -1 and reports nothing.
    void BeginCycle(int, bool backward) override {
        _backward = backward;
        // Going back, the far end (the last waypoint) has just been reported.
        _next = backward ? static_cast<int>(_waypoints.size()) - 2 : 0;
    }

    void Apply(float t, int increments) override {
        const float length = _path->Length();
        const float distance = t * length;
        const glm::vec3 onCurve = _path->PointAtDistance(distance);
        _transform->SetPosition(onCurve + _shift * float(increments));
        if (_options.LookAhead) Orient(distance, length, onCurve);
        ReportWaypoints(distance, length);
    }

    void Release() override {
        _transform.Reset();
        _onWaypoint = nullptr;
    }

private:
    // Uses unshifted curve points, as the shift would cancel out. With length 50 and a look-ahead
    // of 0.01, the target lies 0.5 ahead; at distance 49.8 that passes the end, so the chord from
    // 49.5 to 50 gives the heading.
    void Orient(float distance, float length, glm::vec3 onCurve) {
        const float ahead = *_options.LookAhead * length;
        glm::vec3 dir;
        if (!_backward && distance + ahead <= length)
            dir = _path->PointAtDistance(distance + ahead) - onCurve;
        else if (!_backward)  // near the end: keep the heading of the last stretch
            dir = _path->Points().back() - _path->PointAtDistance(length - ahead);
        else if (distance - ahead >= 0.f)
            dir = _path->PointAtDistance(distance - ahead) - onCurve;
        else
            dir = _path->Points().front() - _path->PointAtDistance(ahead);
        if (_options.Mode == PathMode::TopDown2D) dir -= _options.Up * glm::dot(dir, _options.Up);
        // A vertical stretch in TopDown2D can leave no direction; the rotation is then kept, as a
        // zero vector cannot be normalized.
        if (glm::length(dir) < 1e-6f) return;
        dir = glm::normalize(dir);
        glm::vec3 up = _options.Up;
        if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
        _transform->SetRotation(glm::quatLookAtLH(dir, up));
    }

    void ReportWaypoints(float distance, float length) {
        // Waypoint i sits at point i + 1 of the curve (point 0 is the start position).
        const float tolerance = 1e-5f * std::max(length, 1.f);
        const int count = static_cast<int>(_waypoints.size());
        if (!_backward) {
            // A loop, because one long frame can pass several waypoints: with points at 10, 20 and
            // 35, a step from 8 to 22 reports 0 and 1.
            while (_next < count && _path->DistanceOfPoint(_next + 1) <= distance + tolerance) {
                // Advanced before the callback, so a Complete called inside it goes on with the
                // next waypoint instead of repeating this one.
                const int index = _next++;
                Fire(_onWaypoint, index);
                if (!IsActive()) return;
            }
        } else {
            while (_next >= 0 && _path->DistanceOfPoint(_next + 1) >= distance - tolerance) {
                const int index = _next--;
                Fire(_onWaypoint, index);
                if (!IsActive()) return;
            }
        }
    }

    Ref<Transform> _transform;
    std::vector<glm::vec3> _waypoints;
    PathOptions _options;
    std::optional<CurvePath> _path;
    glm::vec3 _shift{0.f};
    std::function<void(int)> _onWaypoint;
    int _next = 0;
    bool _backward = false;
};

}  // namespace

Tween Tweens::Path(Transform& transform, std::vector<glm::vec3> waypoints, float durationOrSpeed, PathOptions options) {
    if (waypoints.empty()) throw ArgumentException("Tweens::Path needs at least one waypoint to go to.", "waypoints");
    if (options.Resolution < 1)
        throw ArgumentOutOfRangeException("options.Resolution",
                                          "Tweens::Path: the resolution (samples per leg) must be 1 or more.");
    // Written as a negated range test so that NaN is refused too.
    if (options.LookAhead && !(*options.LookAhead > 0.f && *options.LookAhead < 1.f))
        throw ArgumentOutOfRangeException(
            "options.LookAhead", "Tweens::Path: the look-ahead is a fraction of the path, above 0 and below 1.");
    if (glm::length(options.Up) < 1e-6f)
        throw ArgumentException("Tweens::Path: the up direction must not be zero.", "options.Up");
    CheckDuration(durationOrSpeed, "Tweens::Path");
    return TweenSystem::Start(std::make_shared<PathTween>(transform, std::move(waypoints), durationOrSpeed, options,
                                                          TweenSystem::CurrentDefaultEase()));
}

}  // namespace engine
