// The pan, zoom and orbit tools: the left drag of each, the orbit's top-down view, the wheel
// during and between drags, and no context menu.

#include "tests/tools/EditToolTestSupport.h"

namespace tooltest {
namespace {

using ViewToolTest = EditToolFixture;

TEST_F(ViewToolTest, EachToolsLeftDragMovesTheCameraItsWay) {
    struct Case {
        int key;
        int cursor;
        bool targetMoves;  // pan moves eye and target together; zoom and orbit keep the target
    };
    for (const Case& c : {Case{kClassPanTool, Tool::kCursorPan, true}, Case{kClassZoomTool, Tool::kCursorDolly, false},
                          Case{kClassOrbitTool, Tool::kCursorOrbit, false}}) {
        SCOPED_TRACE(kClassNames[c.key]);
        view->SetCamera(View::kPerspective, Vec3(1344, 600, 500), Vec3(1344, 0, 1344));
        auto* tool = UseTool<Tool>(c.key);
        if (app->GetCursor(c.cursor)) {
            EXPECT_EQ(input.cursor, app->GetCursor(c.cursor));
        }
        const Vec3 eye = view->GetEye();
        const Vec3 at = view->GetAt();
        EXPECT_TRUE(scene->OnLButtonDown(CPoint{400, 300}));
        EXPECT_TRUE(input.captured);
        EXPECT_TRUE(scene->OnMouseMove(CPoint{440, 260}));
        EXPECT_TRUE(scene->OnMouseMove(CPoint{460, 250}));
        EXPECT_NE(view->GetEye(), eye);
        EXPECT_EQ(view->GetAt() != at, c.targetMoves);
        // The wheel does nothing during the drag.
        const Vec3 during = view->GetEye();
        EXPECT_FALSE(scene->OnMouseWheel(3));
        EXPECT_EQ(view->GetEye(), during);
        EXPECT_TRUE(scene->OnLButtonUp(CPoint{460, 250}));
        EXPECT_FALSE(input.captured);
        EXPECT_FALSE(scene->OnMouseMove(CPoint{500, 200}));
        EXPECT_EQ(view->GetEye(), during);
        // Between drags it dollies.
        EXPECT_TRUE(scene->OnMouseWheel(3));
        EXPECT_LT(view->GetEye().Distance(view->GetAt()), during.Distance(view->GetAt()));
        // And a right click opens no menu.
        scene->OnRButtonDown(CPoint{300, 300});
        EXPECT_FALSE(scene->OnRButtonUp(CPoint{300, 300}));
        EXPECT_EQ(gMenuCount, 0);
        EXPECT_FALSE(tool->AllowsContextMenu());
    }
}

TEST_F(ViewToolTest, TheOrbitToolLeavesTheTopDownViewAlone) {
    view->SetCamera(View::kTopDown, Vec3(1344, 900, 1344), Vec3(1344, 0, 1344));
    UseTool(kClassOrbitTool);
    const Vec3 eye = view->GetEye();
    EXPECT_TRUE(scene->OnLButtonDown(CPoint{400, 300}));
    EXPECT_FALSE(input.captured);
    scene->OnMouseMove(CPoint{480, 220});
    EXPECT_FALSE(scene->OnLButtonUp(CPoint{480, 220}));
    EXPECT_EQ(view->GetEye(), eye);
}

}  // namespace
}  // namespace tooltest
