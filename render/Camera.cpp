// Camera: a view matrix and its inverse.

#include "render/Camera.h"

Camera::Camera(const Matrix& view) { SetViewMatrix(view); }

void Camera::SetViewMatrix(const Matrix& view) {
    mView = view;
    mInverseView = view;
    mInverseView.Invert();
}

void Camera::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    Matrix view;
    MatrixLookAt(view, eye, target, up);
    SetViewMatrix(view);
}

void Camera::SetPositionAngles(const Vec3& position, float yaw, float pitch) {
    // Factors apply from left to right: moving the eye to the origin first makes both turns pivot
    // about the eye instead of about the world's origin.
    SetViewMatrix(Matrix::Translation(-position) * Matrix::RotationY(-yaw) * Matrix::RotationX(-pitch));
}
