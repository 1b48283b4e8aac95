// Instantiate redirects references into the copied tree to the copy's own objects
// and components; references to anything outside the tree are kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WorldFixture.h"

using namespace platform;

namespace {

class ITarget {
 public:
  virtual ~ITarget() = default;
  virtual int Value() const = 0;
};

// A child marker that refers back to the brain on its parent (a cycle).
class Marker : public Behaviour<Marker>, public ITarget {
 public:
  int value = 7;
  Ref<Component> brain;
  int Value() const override { return value; }
};

// The enemy's brain: references to its own tree and to the scene.
class Brain : public Behaviour<Brain> {
 public:
  Ref<GameObject> self;
  Ref<GameObject> markerObject;
  Ref<Transform> markerTransform;
  Ref<Marker> marker;
  Ref<ITarget> target;  // an interface, cross-cast
  Ref<Component> sibling;
  std::vector<Ref<Transform>> route;
  Ref<GameObject> outside;
  Ref<GameObject> gone;
  // Seen by the copy's Awake: the redirect is done before any lifecycle call.
  bool awakeSawOwnMarker = false;

 protected:
  void Awake() override { awakeSawOwnMarker = marker && marker->gameObject().transform().IsChildOf(transform()); }
};

class Sibling : public Behaviour<Sibling> {
 public:
  Ref<Brain> brain;
};

class InstantiateTest : public robo::test::WorldFixture {
 protected:
  // enemy -> (eye -> pupil), with the brain and a sibling on the root.
  void BuildTemplate() {
    player = &world().CreateGameObject("player");
    GameObject& doomed = world().CreateGameObject("doomed");
    tpl = &world().CreateTemplate("enemy");
    eyeTpl = &world().CreateTemplate("eye");
    eyeTpl->transform().SetParent(&tpl->transform());
    pupil = &world().CreateTemplate("pupil");
    pupil->transform().SetParent(&eyeTpl->transform());
    marker = &eyeTpl->AddComponent<Marker>();
    brain = &tpl->AddComponent<Brain>();
    sibling = &tpl->AddComponent<Sibling>();
    sibling->brain = brain;
    marker->brain = Ref<Component>(brain);
    brain->self = *tpl;
    brain->markerObject = *eyeTpl;
    brain->markerTransform = eyeTpl->transform();
    brain->marker = marker;
    brain->target = Ref<ITarget>(static_cast<ITarget*>(marker));
    brain->sibling = Ref<Component>(sibling);
    brain->route = {tpl->transform(), eyeTpl->transform(), pupil->transform(), player->transform()};
    brain->outside = *player;
    brain->gone = doomed;
    world().DestroyImmediate(doomed);
  }

  GameObject* player = nullptr;
  GameObject* tpl = nullptr;
  GameObject* eyeTpl = nullptr;
  GameObject* pupil = nullptr;
  Marker* marker = nullptr;
  Brain* brain = nullptr;
  Sibling* sibling = nullptr;
};

TEST_F(InstantiateTest, ReferencesIntoTheTreePointAtTheCopy) {
  BuildTemplate();
  GameObject& copy = world().Instantiate(*tpl, {1, 0, 0}, Quaternion::identity());
  Brain* b = copy.GetComponent<Brain>();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b, brain);
  Transform* eyeCopy = copy.transform().GetChild(0);
  ASSERT_NE(eyeCopy, nullptr);
  Transform* pupilCopy = eyeCopy->GetChild(0);
  ASSERT_NE(pupilCopy, nullptr);
  Marker* m = eyeCopy->gameObject().GetComponent<Marker>();
  ASSERT_NE(m, nullptr);

  EXPECT_EQ(b->self.get(), &copy);
  EXPECT_EQ(b->markerObject.get(), &eyeCopy->gameObject());
  EXPECT_EQ(b->markerTransform.get(), eyeCopy);
  EXPECT_EQ(b->marker.get(), m);
  EXPECT_EQ(b->target.get(), static_cast<ITarget*>(m));
  EXPECT_EQ(b->target->Value(), 7);
  EXPECT_EQ(b->sibling.get(), copy.GetComponent<Sibling>());
  EXPECT_EQ(copy.GetComponent<Sibling>()->brain.get(), b);
  EXPECT_EQ(m->brain.get(), b);
  ASSERT_EQ(b->route.size(), 4u);
  EXPECT_EQ(b->route[0].get(), &copy.transform());
  EXPECT_EQ(b->route[1].get(), eyeCopy);
  EXPECT_EQ(b->route[2].get(), pupilCopy);
  EXPECT_EQ(b->route[3].get(), &player->transform());
  EXPECT_EQ(b->outside.get(), player);
  EXPECT_FALSE(b->gone);
  EXPECT_TRUE(b->awakeSawOwnMarker);

  // The template keeps its own references.
  EXPECT_EQ(brain->marker.get(), marker);
  EXPECT_EQ(brain->route[1].get(), &eyeTpl->transform());
  EXPECT_EQ(marker->brain.get(), brain);
}

TEST_F(InstantiateTest, EachCopyPointsAtItsOwnTreeAndOutlivesTheOthers) {
  BuildTemplate();
  GameObject& first = world().Instantiate(*tpl);
  GameObject& second = world().Instantiate(*tpl);
  Brain* b1 = first.GetComponent<Brain>();
  Brain* b2 = second.GetComponent<Brain>();
  EXPECT_EQ(b1->marker->brain.get(), b1);
  EXPECT_EQ(b2->marker->brain.get(), b2);
  world().DestroyImmediate(first);
  EXPECT_TRUE(b2->marker);
  EXPECT_EQ(b2->markerObject->transform().parent(), &second.transform());
}

TEST_F(InstantiateTest, CopyOfASceneSubtreeKeepsReferencesOutsideTheSubtree) {
  BuildTemplate();
  GameObject& enemy = world().Instantiate(*tpl);
  Transform* eyeCopy = enemy.transform().GetChild(0);
  // Copying only the eye: its marker's brain lies outside the copied subtree.
  GameObject& eyeAgain = world().Instantiate(eyeCopy->gameObject());
  Marker* m = eyeAgain.GetComponent<Marker>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->brain.get(), enemy.GetComponent<Brain>());
  // Copying a scene object (not a template) redirects its own tree the same way.
  GameObject& enemyAgain = world().Instantiate(enemy);
  Brain* b = enemyAgain.GetComponent<Brain>();
  EXPECT_EQ(b->markerTransform.get(), enemyAgain.transform().GetChild(0));
  EXPECT_EQ(b->outside.get(), player);
}

// Inside an open setup the copy's lifecycle waits for the setup's end.
TEST_F(InstantiateTest, CopiesMadeDuringASetupAreRedirectedBeforeTheirAwake) {
  BuildTemplate();
  GameObject* copy = nullptr;
  {
    World::Setup setup(world());
    copy = &world().Instantiate(*tpl);
    EXPECT_FALSE(copy->GetComponent<Brain>()->awakeSawOwnMarker);
  }
  EXPECT_TRUE(copy->GetComponent<Brain>()->awakeSawOwnMarker);
}

}  // namespace
