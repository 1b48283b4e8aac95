#pragma once
// When the engine calls a component, written down once.
//
// | Call             | When                                                                  |
// |------------------|-----------------------------------------------------------------------|
// | Awake            | once: when the component's object is active in the hierarchy for the  |
// |                  | first time (at once when added to an active object; when an inactive  |
// |                  | object is first activated; for a scene, after the whole scene is      |
// |                  | built). Called even if the component itself is disabled.              |
// | OnEnable         | right after Awake, and again every time the component becomes enabled |
// |                  | while its object is active in the hierarchy                           |
// | Start            | once, at the start of the first frame in which the component is       |
// |                  | enabled, before any Update of that frame                              |
// | Update           | every frame while enabled and active, after Start                     |
// | OnDisable        | when the component is disabled, when its object becomes inactive in   |
// |                  | the hierarchy, and before OnDestroy if it was enabled                 |
// | OnDestroy        | once, when the component or its object is destroyed, if Awake ran     |
// | OnTriggerEnter   | when a trigger contact between a collider of this object and one of   |
// |                  | another begins (platform/physics/Triggers.h; both objects are called, |
// |                  | once per contact, in the Update phase hook)                           |
//
// Order among components and objects:
// - Within an object, components are called in the order they were added.
// - A setup (World::Setup, a scene build, Instantiate) creates its objects in
//   creation order: for each object, for each component, Awake then OnEnable.
//   Objects deactivated by an earlier Awake are skipped until activated.
// - Activation walks the subtree parent first; deactivation likewise. Sequences of
//   every component in a deactivated subtree are stopped.
// - Destruction walks the subtree parent first: every OnDisable of the subtree,
//   then every OnDestroy. From then on every Ref to the objects and components
//   tests as absent. World::Destroy defers this to the end of the frame;
//   World::DestroyImmediate does it at once.
// - Template objects (World::CreateTemplate) never receive any call.
//
// The frame (World::Step), in order, and the clock each step uses:
//  1. clocks advance: real time by the frame's duration, scaled time by duration
//     times the time scale
//  2. frame hooks: Input, then Services (outside services deliver events)
//  3. pending Start calls
//  4. Update of every started, enabled component on an active object, objects in
//     creation order (objects created during this step are first updated next frame)
//  5. frame hooks: Update
//  6. sequences whose waits are over, in the order they began waiting
//     (scaled waits on scaled time, real waits on real time)
//  7. frame hooks: Sequences
//  8. delayed calls that are due, on scaled time, in the order they fall due
//  9. frame hooks: Late (tweens)
// 10. deferred destruction (World::Destroy)
// 11. scene switch: a pending LoadScene, then one step of the asynchronous load
// 12. frame hooks: EndOfFrame; memory of destroyed objects is released

#include "platform/core/World.h"
