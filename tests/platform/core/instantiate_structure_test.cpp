// Instantiate copies the original as it stands at the call: a template changed
// after earlier copies were made (components or children added or removed,
// children moved) gives copies of its new shape. Also the order of lifecycle
// calls on a copied tree, copy constructors that instantiate or throw, and the
// detaching of many destroyed children from one parent.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/physics/Physics.h"
#include "support/Recorder.h"
#include "support/WorldFixture.h"

using namespace platform;
using robo::test::Recorder;
using Calls = std::vector<std::string>;

namespace {

class Tagged : public Behaviour<Tagged> {
 public:
  int value = 0;
};

// The tree below an object as text: names, component types and values, children
// in order. The root's own name is left out (a copy's gets "(Clone)").
void Describe(const GameObject& o, std::string& out, bool root = true) {
  out += root ? std::string("*") : o.name;
  out += o.activeSelf() ? "" : "(off)";
  out += "[";
  for (Component* c : o.components()) {
    out += c->TypeName();
    if (auto* t = dynamic_cast<Tagged*>(c)) out += "=" + std::to_string(t->value);
    out += ",";
  }
  out += "]{";
  for (Transform* child : o.transform().children()) Describe(child->gameObject(), out, false);
  out += "}";
}

std::string Shape(const GameObject& o) {
  std::string s;
  Describe(o, s);
  return s;
}

struct StructureCase {
  const char* name;
  std::function<void(World&, GameObject& tpl, GameObject& child)> change;
};

class InstantiateStructureTest : public robo::test::WorldFixture,
                                 public ::testing::WithParamInterface<StructureCase> {};

TEST_P(InstantiateStructureTest, CopiesFollowTheTemplateAfterItChanged) {
  GameObject& tpl = world().CreateTemplate("Unit");
  tpl.AddComponent<BoxCollider>();
  tpl.AddComponent<Tagged>([](Tagged& t) { t.value = 1; });
  GameObject& child = world().CreateTemplate("Gun");
  child.transform().SetParent(&tpl.transform());
  child.AddComponent<Tagged>([](Tagged& t) { t.value = 2; });
  GameObject& grandchild = world().CreateTemplate("Barrel");
  grandchild.transform().SetParent(&child.transform());
  Transform& parent = world().CreateGameObject("Units").transform();

  // Copies before the change, so whatever the engine keeps about the template is in use.
  for (int i = 0; i < 3; ++i) {
    GameObject& before = world().Instantiate(tpl, {1, 0, 0}, Quaternion::identity(), &parent);
    ASSERT_EQ(Shape(before), Shape(tpl));
  }
  GetParam().change(world(), tpl, child);
  GameObject& after = world().Instantiate(tpl, {2, 0, 0}, Quaternion::identity(), &parent);
  EXPECT_EQ(Shape(after), Shape(tpl));
  EXPECT_EQ(after.name, tpl.name + "(Clone)");
  // The child alone, as an original of its own.
  GameObject& childCopy = world().Instantiate(child, &parent);
  EXPECT_EQ(Shape(childCopy), Shape(child));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, InstantiateStructureTest,
    ::testing::Values(
        StructureCase{"NothingChanges", [](World&, GameObject&, GameObject&) {}},
        StructureCase{"FieldValuesChange",
                      [](World&, GameObject& tpl, GameObject& child) {
                        tpl.GetComponent<Tagged>()->value = 10;
                        child.GetComponent<Tagged>()->value = 20;
                        child.name = "Cannon";
                        tpl.name = "Brute";
                        child.SetActive(false);
                      }},
        StructureCase{"ComponentAddedToRoot",
                      [](World&, GameObject& tpl, GameObject&) { tpl.AddComponent<SphereCollider>(); }},
        StructureCase{"ComponentAddedToGrandchild",
                      [](World&, GameObject&, GameObject& child) {
                        child.transform().GetChild(0)->gameObject().AddComponent<Tagged>([](Tagged& t) { t.value = 3; });
                      }},
        StructureCase{"ComponentRemoved",
                      [](World& w, GameObject& tpl, GameObject&) { w.DestroyImmediate(*tpl.GetComponent<BoxCollider>()); }},
        StructureCase{"ComponentRemovedAndCompacted",
                      [](World& w, GameObject&, GameObject& child) {
                        w.DestroyImmediate(*child.GetComponent<Tagged>());
                        w.Step(0.1f);
                      }},
        StructureCase{"ChildAdded",
                      [](World& w, GameObject& tpl, GameObject&) {
                        w.CreateGameObject("Shield", &tpl.transform()).AddComponent<Tagged>();
                      }},
        StructureCase{"GrandchildMovedUp",
                      [](World&, GameObject& tpl, GameObject& child) {
                        child.transform().GetChild(0)->SetParent(&tpl.transform());
                      }},
        StructureCase{"GrandchildDetached",
                      [](World&, GameObject&, GameObject& child) { child.transform().GetChild(0)->SetParent(nullptr); }},
        StructureCase{"GrandchildDestroyed",
                      [](World& w, GameObject&, GameObject& child) {
                        w.DestroyImmediate(child.transform().GetChild(0)->gameObject());
                      }},
        StructureCase{"ComponentCopyAdded",
                      [](World&, GameObject&, GameObject& child) {
                        child.AddComponentCopy(*child.GetComponent<Tagged>());
                      }}),
    [](const ::testing::TestParamInfo<StructureCase>& info) { return std::string(info.param.name); });

class InstantiateOrderTest : public robo::test::WorldFixture {
 protected:
  Calls calls;
  void Add(GameObject& o, std::string label) {
    o.AddComponent<Recorder>([&](Recorder& r) {
      r.out = &calls;
      r.label = std::move(label);
      r.recordUpdates = false;
    });
  }
};

TEST_F(InstantiateOrderTest, ACopiedTreeWakesInCreationOrderAndStartsNextFrame) {
  // enemy -> (arm -> hand), leg; two recorders on the root.
  GameObject& tpl = world().CreateTemplate("enemy");
  GameObject& arm = world().CreateGameObject("arm", &tpl.transform());
  GameObject& hand = world().CreateGameObject("hand", &arm.transform());
  GameObject& leg = world().CreateGameObject("leg", &tpl.transform());
  Add(tpl, "enemy");
  Add(tpl, "enemy2");
  Add(arm, "arm");
  Add(hand, "hand");
  Add(leg, "leg");
  const Calls wake{"enemy.Awake",  "enemy.OnEnable", "enemy2.Awake", "enemy2.OnEnable", "arm.Awake",
                   "arm.OnEnable", "hand.Awake",     "hand.OnEnable", "leg.Awake",      "leg.OnEnable"};
  const Calls start{"enemy.Start", "enemy2.Start", "arm.Start", "hand.Start", "leg.Start"};
  for (int round = 0; round < 3; ++round) {
    calls.clear();
    world().Instantiate(tpl, {0, 0, 0}, Quaternion::identity());
    EXPECT_EQ(calls, wake);
    calls.clear();
    Step();
    EXPECT_EQ(calls, start);
  }
  // Two copies in one setup: all of the first, then all of the second.
  calls.clear();
  {
    World::Setup setup(world());
    world().Instantiate(tpl);
    world().Instantiate(tpl);
    EXPECT_TRUE(calls.empty());
  }
  Calls twice = wake;
  twice.insert(twice.end(), wake.begin(), wake.end());
  EXPECT_EQ(calls, twice);
}

TEST_F(InstantiateOrderTest, AnInactiveChildOfTheOriginalIsCopiedAsleep) {
  GameObject& tpl = world().CreateTemplate("enemy");
  GameObject& arm = world().CreateGameObject("arm", &tpl.transform());
  Add(tpl, "enemy");
  Add(arm, "arm");
  arm.SetActive(false);
  for (int round = 0; round < 2; ++round) {
    calls.clear();
    GameObject& copy = world().Instantiate(tpl);
    EXPECT_EQ(calls, (Calls{"enemy.Awake", "enemy.OnEnable"}));
    calls.clear();
    copy.transform().GetChild(0)->gameObject().SetActive(true);
    EXPECT_EQ(calls, (Calls{"arm.Awake", "arm.OnEnable"}));
  }
}

// A copy constructor that instantiates another template: each copy's references
// point into its own tree.
struct Inner : Behaviour<Inner> {
  Ref<GameObject> self;
};
struct Outer : Behaviour<Outer> {
  Outer() = default;
  Outer(const Outer& o) : Behaviour<Outer>(o), self(o.self), innerTemplate(o.innerTemplate) {
    if (innerTemplate) made = &World::Current().Instantiate(*innerTemplate);
    afterNested = o.self;  // copied after the nested copy is complete
  }
  Ref<GameObject> self;
  Ref<GameObject> afterNested;
  Ref<GameObject> innerTemplate;
  GameObject* made = nullptr;
};

TEST_F(InstantiateOrderTest, ACopyConstructorThatInstantiatesGetsItsOwnRedirection) {
  GameObject& innerTpl = world().CreateTemplate("inner");
  innerTpl.AddComponent<Inner>().self = innerTpl;
  GameObject& outerTpl = world().CreateTemplate("outer");
  Outer& o = outerTpl.AddComponent<Outer>();
  o.self = outerTpl;
  o.innerTemplate = innerTpl;
  for (int round = 0; round < 3; ++round) {
    GameObject& copy = world().Instantiate(outerTpl);
    Outer* oc = copy.GetComponent<Outer>();
    ASSERT_NE(oc, nullptr);
    EXPECT_EQ(oc->self.get(), &copy);
    EXPECT_EQ(oc->afterNested.get(), &copy);
    EXPECT_EQ(oc->innerTemplate.get(), &innerTpl);
    ASSERT_NE(oc->made, nullptr);
    EXPECT_NE(oc->made, &copy);
    EXPECT_EQ(oc->made->GetComponent<Inner>()->self.get(), oc->made);
  }
}

// A copy constructor that changes its original's structure and instantiates it
// again: the nested copy follows the new shape, and the outer copy's references
// still find its own tree.
struct Reshaping : Behaviour<Reshaping> {
  Reshaping() = default;
  Reshaping(const Reshaping& o) : Behaviour<Reshaping>(o), self(o.self), rounds(o.rounds) {
    if (*rounds > 0) {
      --*rounds;
      auto& original = const_cast<GameObject&>(o.gameObject());
      World::Current().CreateGameObject("extra", &original.transform()).AddComponent<Tagged>();
      made = &World::Current().Instantiate(original);
    }
    afterNested = o.self;
  }
  Ref<GameObject> self;
  Ref<GameObject> afterNested;
  int* rounds = nullptr;
  GameObject* made = nullptr;
};

TEST_F(InstantiateOrderTest, ACopyConstructorThatReshapesItsOriginalAndCopiesItAgain) {
  int rounds = 0;
  GameObject& tpl = world().CreateTemplate("unit");
  Reshaping& r = tpl.AddComponent<Reshaping>();
  r.self = tpl;
  r.rounds = &rounds;
  tpl.AddComponent<Tagged>().value = 7;
  world().Instantiate(tpl);  // the plan is worked out
  rounds = 1;
  const std::string before = Shape(tpl);
  GameObject& copy = world().Instantiate(tpl);
  EXPECT_EQ(Shape(copy), before);
  auto* outer = copy.GetComponent<Reshaping>();
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->self.get(), &copy);
  EXPECT_EQ(outer->afterNested.get(), &copy);
  ASSERT_NE(outer->made, nullptr);
  EXPECT_EQ(Shape(*outer->made), Shape(tpl));
  EXPECT_EQ(outer->made->GetComponent<Reshaping>()->afterNested.get(), outer->made);
}

// A copy constructor that throws: the call fails, the ids kept for the copies not
// made are given back, and later copies work.
struct Fragile : Behaviour<Fragile> {
  Fragile() = default;
  Fragile(const Fragile& o) : Behaviour<Fragile>(o), fail(o.fail) {
    if (*fail) throw std::runtime_error("copy refused");
  }
  bool* fail = nullptr;
};

TEST_F(InstantiateOrderTest, ACopyConstructorThatThrowsLeavesNoReservedIds) {
  bool fail = false;
  GameObject& tpl = world().CreateTemplate("unit");
  tpl.AddComponent<Tagged>();
  tpl.AddComponent<Fragile>().fail = &fail;
  tpl.AddComponent<Tagged>();
  GameObject& child = world().CreateGameObject("child", &tpl.transform());
  child.AddComponent<Tagged>();
  world().Instantiate(tpl);  // warm
  const std::size_t objects = world().AllObjects().size();
  std::size_t components = 0;
  for (GameObject* g : world().AllObjects()) components += g->components().size();
  const std::size_t live = ObjectRegistry::LiveCount();
  fail = true;
  EXPECT_THROW(world().Instantiate(tpl), std::runtime_error);
  // What was made before the throw stays as made; nothing else holds an id.
  std::size_t componentsAfter = 0;
  for (GameObject* g : world().AllObjects()) componentsAfter += g->components().size();
  EXPECT_EQ(ObjectRegistry::LiveCount() - live,
            (world().AllObjects().size() - objects) + (componentsAfter - components));
  fail = false;
  GameObject& copy = world().Instantiate(tpl);
  EXPECT_EQ(Shape(copy), Shape(tpl));
}

// A copy constructor that catches the failure of an Instantiate it makes: its own
// copy goes on with every component, its references redirected, and no id kept
// for the failed copy.
struct Catching : Behaviour<Catching> {
  Catching() = default;
  Catching(const Catching& o) : Behaviour<Catching>(o), fragileTemplate(o.fragileTemplate) {
    try {
      if (fragileTemplate) World::Current().Instantiate(*fragileTemplate);
    } catch (const std::runtime_error&) {
      caught = true;
    }
    self = o.self;
  }
  Ref<GameObject> fragileTemplate;
  Ref<GameObject> self;
  bool caught = false;
};

TEST_F(InstantiateOrderTest, ACopyGoesOnAfterItsCopyConstructorCaughtANestedFailure) {
  bool fail = true;
  GameObject& fragile = world().CreateTemplate("fragile");
  fragile.AddComponent<Tagged>();
  fragile.AddComponent<Fragile>().fail = &fail;
  fragile.AddComponent<Tagged>();
  GameObject& tpl = world().CreateTemplate("unit");
  tpl.AddComponent<Tagged>().value = 1;
  Catching& catching = tpl.AddComponent<Catching>();
  catching.fragileTemplate = fragile;
  catching.self = tpl;
  tpl.AddComponent<Tagged>().value = 2;
  world().CreateGameObject("child", &tpl.transform()).AddComponent<Tagged>().value = 3;
  for (int round = 0; round < 2; ++round) {
    const std::size_t objects = world().AllObjects().size();
    std::size_t components = 0;
    for (GameObject* g : world().AllObjects()) components += g->components().size();
    const std::size_t live = ObjectRegistry::LiveCount();
    GameObject& copy = world().Instantiate(tpl);
    EXPECT_EQ(Shape(copy), Shape(tpl));
    Catching* c = copy.GetComponent<Catching>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->caught);
    EXPECT_EQ(c->self.get(), &copy);
    EXPECT_EQ(c->fragileTemplate.get(), &fragile);
    std::size_t componentsAfter = 0;
    for (GameObject* g : world().AllObjects()) componentsAfter += g->components().size();
    EXPECT_EQ(ObjectRegistry::LiveCount() - live,
              (world().AllObjects().size() - objects) + (componentsAfter - components));
  }
}

TEST_F(InstantiateOrderTest, ARefToADestroyedCopyStaysAbsentWhenItsSlotIsReused) {
  GameObject& tpl = world().CreateTemplate("unit");
  tpl.AddComponent<Tagged>();
  std::vector<Ref<GameObject>> old;
  std::vector<Ref<Tagged>> oldTagged;
  for (int i = 0; i < 20; ++i) {
    GameObject& c = world().Instantiate(tpl);
    old.emplace_back(c);
    oldTagged.emplace_back(c.GetComponent<Tagged>());
    world().DestroyImmediate(c);
  }
  for (int i = 0; i < 20; ++i) world().Instantiate(tpl);
  for (const auto& r : old) EXPECT_FALSE(r);
  for (const auto& r : oldTagged) EXPECT_FALSE(r);
}

// Many children of one parent destroyed in one frame, from the first on: the
// parent's list loses each as it goes (after its OnDestroy), so a callback sees
// the list as it stands.
struct CountSiblings : Behaviour<CountSiblings> {
  std::vector<std::size_t>* seen = nullptr;
  void OnDestroy() override { seen->push_back(parentRef->childCount()); }
  Ref<Transform> parentRef;
};

TEST_F(InstantiateOrderTest, DestroyingManyChildrenKeepsTheSiblingListCurrent) {
  Transform& parent = world().CreateGameObject("Units").transform();
  std::vector<std::size_t> seen;
  std::vector<GameObject*> made;
  for (int i = 0; i < 10; ++i) {
    GameObject& g = world().CreateGameObject("u" + std::to_string(i), &parent);
    g.AddComponent<CountSiblings>([&](CountSiblings& c) {
      c.seen = &seen;
      c.parentRef = parent;
    });
    made.push_back(&g);
  }
  // Destroy every other child, then the rest, within one frame.
  for (int i = 0; i < 10; i += 2) world().Destroy(*made[static_cast<std::size_t>(i)]);
  for (int i = 1; i < 10; i += 2) world().Destroy(*made[static_cast<std::size_t>(i)]);
  Step();
  EXPECT_EQ(seen, (std::vector<std::size_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(parent.childCount(), 0u);
  // Kept order for the ones that stay.
  for (int i = 0; i < 6; ++i) world().CreateGameObject("v" + std::to_string(i), &parent);
  GameObject* second = &parent.GetChild(1)->gameObject();
  GameObject* fourth = &parent.GetChild(3)->gameObject();
  world().Destroy(*second);
  world().Destroy(*fourth);
  Step();
  std::vector<std::string> names;
  for (Transform* t : parent.children()) names.push_back(t->gameObject().name);
  EXPECT_EQ(names, (std::vector<std::string>{"v0", "v2", "v4", "v5"}));
}

// A destruction at once from inside the end-of-frame pass (an OnDestroy that
// takes a sibling with it) and a move of a child meanwhile.
struct TakesSibling : Behaviour<TakesSibling> {
  Ref<GameObject> sibling;
  Ref<Transform> moveAway;
  void OnDestroy() override {
    if (sibling) world().DestroyImmediate(*sibling);
    if (moveAway) moveAway->SetParent(nullptr);
  }
};

TEST_F(InstantiateOrderTest, DestroyingAtOnceDuringTheEndOfFramePassKeepsTheListExact) {
  Transform& parent = world().CreateGameObject("Units").transform();
  std::vector<GameObject*> made;
  for (int i = 0; i < 8; ++i) made.push_back(&world().CreateGameObject("u" + std::to_string(i), &parent));
  made[1]->AddComponent<TakesSibling>([&](TakesSibling& t) {
    t.sibling = *made[5];
    t.moveAway = made[6]->transform();
  });
  world().Destroy(*made[0]);
  world().Destroy(*made[1]);
  world().Destroy(*made[2]);
  Step();
  std::vector<std::string> names;
  for (Transform* t : parent.children()) names.push_back(t->gameObject().name);
  EXPECT_EQ(names, (std::vector<std::string>{"u3", "u4", "u7"}));
  EXPECT_EQ(made[6]->transform().parent(), nullptr);
  EXPECT_EQ(parent.GetChild(2), &made[7]->transform());
}

// A copy made under the original itself, or under one of its children, copies
// the tree as it stood at the call (it used to copy its own copy without end).
TEST_F(InstantiateOrderTest, ACopyUnderItsOwnOriginalCopiesTheTreeAsItStood) {
  GameObject& turret = world().CreateGameObject("turret");
  turret.AddComponent<Tagged>([](Tagged& t) { t.value = 4; });
  GameObject& barrel = world().CreateGameObject("barrel", &turret.transform());
  barrel.AddComponent<Tagged>([](Tagged& t) { t.value = 5; });
  const std::string before = Shape(turret);
  GameObject& underItself = world().Instantiate(turret, &turret.transform());
  EXPECT_EQ(Shape(underItself), before);
  EXPECT_EQ(underItself.transform().parent(), &turret.transform());
  const std::string withCopy = Shape(turret);
  GameObject& underChild = world().Instantiate(turret, &barrel.transform());
  EXPECT_EQ(Shape(underChild), withCopy);
  EXPECT_EQ(underChild.transform().parent(), &barrel.transform());
}

}  // namespace
