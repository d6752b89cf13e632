#pragma once
#include <cmath>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

// Column-major 4x4 matrix for the viewer's GL calls.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(i, k) * o.at(k, j);
                r.at(i, j) = s;
            }
        return r;
    }

    static Mat4 TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
        Mat4 r;
        Vector3 cx = q * Vector3(s.x, 0, 0), cy = q * Vector3(0, s.y, 0), cz = q * Vector3(0, 0, s.z);
        r.at(0, 0) = cx.x; r.at(1, 0) = cx.y; r.at(2, 0) = cx.z;
        r.at(0, 1) = cy.x; r.at(1, 1) = cy.y; r.at(2, 1) = cy.z;
        r.at(0, 2) = cz.x; r.at(1, 2) = cz.y; r.at(2, 2) = cz.z;
        r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
        return r;
    }

    // View matrix of a camera at `eye` with rotation `q` (left-handed: it looks along its +Z).
    static Mat4 View(const Vector3& eye, const Quaternion& q) {
        Quaternion inv = q.inverse();
        Mat4 r = TRS(Vector3::zero(), inv, Vector3::one());
        Vector3 t = inv * (-eye);
        r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
        return r;
    }

    // Perspective for a left-handed view space (+Z into the screen) onto GL clip space.
    static Mat4 Perspective(float fovYDeg, float aspect, float n, float f) {
        Mat4 r;
        float t = 1.0f / std::tan(fovYDeg * 3.14159265f / 360.0f);
        for (float& v : r.m) v = 0;
        r.at(0, 0) = t / aspect;
        r.at(1, 1) = t;
        r.at(2, 2) = (f + n) / (f - n);
        r.at(2, 3) = -2 * f * n / (f - n);
        r.at(3, 2) = 1;
        return r;
    }

    // Orthographic projection of a left-handed view-space box onto GL clip space.
    static Mat4 Ortho(float left, float right, float bottom, float top, float n, float f) {
        Mat4 r;
        r.at(0, 0) = 2 / (right - left);
        r.at(1, 1) = 2 / (top - bottom);
        r.at(2, 2) = 2 / (f - n);
        r.at(0, 3) = -(right + left) / (right - left);
        r.at(1, 3) = -(top + bottom) / (top - bottom);
        r.at(2, 3) = -(f + n) / (f - n);
        return r;
    }

    // Clip-space position of a world point; w <= 0 means behind the camera.
    void Project(const Vector3& p, float out[4]) const {
        for (int i = 0; i < 4; ++i) out[i] = at(i, 0) * p.x + at(i, 1) * p.y + at(i, 2) * p.z + at(i, 3);
    }
};
