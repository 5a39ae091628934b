// What the view draws agrees with the elements' colours and with picking.

#include <QImage>

#include <functional>
#include <QOpenGLWidget>

#include "UiTest.h"
#include "app/CommandIds.h"
#include "skeleton/SkeletonTables.h"

namespace {

// The colour class of the nearest face under a pixel that is not hidden,
// from the stage's pick.
Shade ExpectedShade(CMainFrame& frame, QPoint pixel)
{
    for (const C3dStage::Hit& hit : frame.stage.Pick(pixel.x(), pixel.y())) {
        const C3dTexture* texture = hit.shape->FaceTexture(hit.face);
        if (texture && texture->IsFullyTransparent())
            continue;
        C3dColor colour = hit.shape->FaceColor(hit.face);
        if (texture) {
            C3dColor solid = texture->SolidColor();
            colour = {colour.r * solid.r, colour.g * solid.g, colour.b * solid.b};
        }
        return ShadeOf(colour);
    }
    return Shade::Black;
}

QRgb PixelAt(const QImage& image, QPoint pixel, qreal ratio)
{
    return image.pixel(int(pixel.x() * ratio), int(pixel.y() * ratio));
}

}  // namespace

class ViewTest : public QObject {
    Q_OBJECT

private slots:
    // After start-up every joint shows where it projects, in the colour of
    // whatever the stage's pick finds nearest there.
    void startupShowsSkeleton()
    {
        UiSession session;
        CMainFrame& frame = session.Frame();
        QImage image = session.View().grabFramebuffer();
        qreal ratio = session.View().devicePixelRatioF();
        int white = 0, blue = 0, checked = 0;
        for (int j = 0; j < kJointCount; ++j) {
            if (!frame.model.joints[j].enabled)
                continue;
            QPoint pixel = session.JointPixel(j);
            Shade shown = ShadeOf(PixelAt(image, pixel, ratio));
            Shade expected = ExpectedShade(frame, pixel);
            QVERIFY2(shown == expected, qPrintable(QString("joint %1 shows %2, wears %3")
                                                       .arg(JointNames[j], ShadeName(shown), ShadeName(expected))));
            white += shown == Shade::White;
            blue += shown == Shade::Blue;
            ++checked;
        }
        QVERIFY(checked > 30);
        QVERIFY(white > 0);
        // The accent bones are blue.
        for (int y = 0; y < image.height() && !blue; ++y)
            for (int x = 0; x < image.width() && !blue; ++x)
                blue += ShadeOf(image.pixel(x, y)) == Shade::Blue;
        QVERIFY(blue > 0);
        QCOMPARE(ShadeOf(image.pixel(2, 2)), Shade::Black);
    }

    // A click where a joint shows selects it, also after the view changed
    // size, and the drawing follows; a click on nothing deselects.
    void clickPicksWhatIsDrawn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("4:3") << QSize(640, 480);
        QTest::newRow("wide") << QSize(900, 400);
        QTest::newRow("tall") << QSize(420, 700);
    }

    void clickPicksWhatIsDrawn()
    {
        QFETCH(QSize, size);
        UiSession session(QSize(640, 480));
        session.Window().resize(session.Window().size() + size - session.View().size());
        session.Settle(100);
        QCOMPARE(session.View().size(), size);
        CMainFrame& frame = session.Frame();
        QCOMPARE(frame.stage.Width(), size.width());

        int picked = 0;
        for (int j : {0, 5, 9, 14, 20, 30}) {
            QPoint pixel = session.JointPixel(j);
            if (!session.JointIsNearestAt(j, pixel))
                continue;
            session.Click(pixel);
            QCOMPARE(session.Status(), QString("Selected: ") + JointNames[j]);
            QCOMPARE(frame.selectedElement, static_cast<C3dFrame*>(frame.model.joints[j].Shape()));
            QImage image = session.View().grabFramebuffer();
            QCOMPARE(ShadeName(ShadeOf(PixelAt(image, pixel, session.View().devicePixelRatioF()))), "red");
            ++picked;
        }
        QVERIFY(picked >= 3);

        session.Click(QPoint(3, size.height() - 3));
        QCOMPARE(session.Status(), QString("No selection"));
        QVERIFY(!frame.selectedElement);
    }

    // An idle window draws nothing; whatever changes the scene outside a
    // command (a device moving a joint or the camera, a colour) is drawn at
    // the next time step.
    void idleWindowDrawsOnlyChanges()
    {
        UiSession session;
        CMainFrame& frame = session.Frame();
        const RenderStats& stats = session.View().Renderer().Stats();
        session.RunIdle(200);
        long drawn = stats.framesDrawn;
        session.RunIdle(400);
        QCOMPARE(stats.framesDrawn, drawn);

        C3dShape* joint = frame.model.joints[5].Shape();
        const std::vector<std::function<void()>> changes = {
            [&] {
                Vector3 at = joint->GetPosition(frame.scene.get());
                joint->SetPosition(frame.scene.get(), {at.x + 1, at.y, at.z});
            },
            [&] { frame.model.bones[3].Shape()->SetColor({0, 1, 0}); },
            [&] { frame.scene->Camera().AddTransformBefore(C3dMatrix::RotationY(5.0)); },
        };
        for (std::size_t k = 0; k < changes.size(); ++k) {
            changes[k]();
            session.RunIdle(100);
            QVERIFY2(stats.framesDrawn > drawn, qPrintable(QString("change %1 was not drawn").arg(k)));
            drawn = stats.framesDrawn;
            session.RunIdle(200);
            QCOMPARE(stats.framesDrawn, drawn);
        }
    }

    // The camera views change what is drawn the way they change picking.
    void cameraViewsDrawWhatTheyPick()
    {
        UiSession session;
        CMainFrame& frame = session.Frame();
        for (int id : {ID_CAMERA_REAR, ID_CAMERA_LEFT, ID_CAMERA_RIGHT, ID_CAMERA_TOP, ID_CAMERA_BOTTOM, ID_CAMERA_FRONT}) {
            session.Window().RunCommand(id);
            QImage image = session.View().grabFramebuffer();
            int agree = 0, joints = 0;
            for (int j = 0; j < kJointCount; ++j) {
                QPoint pixel = session.JointPixel(j);
                if (!frame.model.joints[j].enabled || !session.View().rect().contains(pixel))
                    continue;
                ++joints;
                agree += ShadeOf(PixelAt(image, pixel, session.View().devicePixelRatioF())) ==
                         ExpectedShade(frame, pixel);
            }
            QVERIFY(joints > 0);
            QCOMPARE(agree, joints);
        }
    }
};

static UiTestRegistration<ViewTest> registration("ViewTest");

#include "ViewTest.moc"
