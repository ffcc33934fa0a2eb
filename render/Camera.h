#pragma once

// A view matrix with its inverse, kept in step by every setter. The render context derives
// from it; the view keeps one per camera setting and the skybox builds a rotation-only one.

#include "app/math/Matrix.h"

class Camera {
public:
    // Both matrices identity.
    Camera() = default;
    // Copies a view matrix and computes its inverse (a singular view is a programming error
    // and ends the program).
    explicit Camera(const Matrix& view);
    virtual ~Camera() = default;
    Camera(const Camera&) = default;
    Camera& operator=(const Camera&) = default;

    // Left-handed look-at view.
    void LookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
    // View = translation by -position, then a turn about Y by -yaw, then about X by -pitch
    // (radians).
    void SetPositionAngles(const Vec3& position, float yaw, float pitch);
    void SetViewMatrix(const Matrix& view);

    const Matrix& GetViewMatrix() const { return mView; }
    const Matrix& GetInverseViewMatrix() const { return mInverseView; }
    // The eye in world space: the origin of view space taken back through the inverse.
    Vec3 GetEyePosition() const { return mInverseView.GetTranslation(); }

protected:
    Matrix mView;
    Matrix mInverseView;
};
