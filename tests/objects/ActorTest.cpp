/*
 * Checks that an actor belongs to the realtime walk alone and takes its bounds and matrix from its
 * model. One test follows two actors from creation, through joining the scene, to the end of the
 * walk; the other reads bounds and matrix around SetModel and SetMatrix. The model has to be set
 * before the bounds mean anything.
 */
#include "objects/wildlife/Actor.h"

#include "app/SceneWriter.h"
#include "render/Model.h"
#include "tests/objects/WildlifeTestSupport.h"

namespace {

using wildlifetest::kCritter;

class ActorTest : public wildlifetest::WildlifeFixture {};

TEST_F(ActorTest, AnActorIsOutOfTheLightmapAndTheFileAndItsModelIsWhollyDynamic) {
    auto* actor = Make<Actor>();
    EXPECT_EQ(actor->Flags() & (Object::kFlagLightmapOdd | Object::kFlagLightmapEven | Object::kFlagPersisted), 0u);
    actor->SetModel(kCritter);
    Model* model = actor->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->GetFlags() & Model::kWhollyDynamic, 0);
    EXPECT_NE(actor->Player(), nullptr);
    // A private instance: a second actor poses its own copy.
    auto* other = Make<Actor>();
    other->SetModel(kCritter);
    EXPECT_NE(other->GetModel(), model);

    StartRealtime();
    scene->AddObject(actor, true);
    scene->Update();
    ASSERT_GE(scene->GetObjectList().IndexOf(actor), 0);
    // Written while the actor is in the list, so a missing entry means saving skipped it, not that
    // it had yet to join.
    const std::string text = SceneText(*scene);
    EXPECT_EQ(text.find("[Actor"), std::string::npos) << text;
    // One that is made in the walk's last frame has not joined yet when the walk stops.
    scene->AddObject(other, true);
    scene->StopRealtime();
    scene->Update();
    for (Object* o : scene->GetObjectList().Objects()) EXPECT_FALSE(o->IsKindOf(kClassActor));
}

TEST_F(ActorTest, BoundsAndMatrixComeFromTheModelAndNothingCanBeImposed) {
    auto* actor = Make<Actor>();
    EXPECT_FALSE(actor->GetBounds().IsValid());
    actor->SetModel(kCritter);
    const BoundingBox bounds = actor->GetBounds();
    ASSERT_TRUE(bounds.IsValid());
    EXPECT_NEAR(bounds.Size().z, 6.0f, 1e-3f);
    Matrix moved;
    moved.SetTranslation(Vec3(100, 0, 0));
    actor->SetMatrix(moved);
    // The matrix asked for x = 100, yet the box stays centred near 0: SetMatrix must leave an
    // actor where its model puts it.
    EXPECT_NEAR(actor->GetBounds().Center().x, 0.0f, 1e-3f);
    EXPECT_NEAR(actor->GetMatrix()->GetTranslation().x, 0.0f, 1e-6f);
    scene->AddObject(actor, true);
}

}  // namespace
