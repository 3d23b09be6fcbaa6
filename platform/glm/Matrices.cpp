// The standard view matrices, from GLM. GLM's matrices are for column vectors and stored
// column by column, which is the same memory as the row-vector matrix stored row by row.
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "platform/GraphicsTypes.h"

namespace {

void Store(D3DMATRIX* out, const glm::mat4& matrix) {
    static_assert(sizeof(out->m) == sizeof(glm::mat4));
    std::memcpy(out->m, glm::value_ptr(matrix), sizeof(out->m));
}

}  // namespace

void MatrixRotationX(D3DMATRIX* out, float angle) {
    Store(out, glm::rotate(glm::mat4(1.0f), angle, glm::vec3(1.0f, 0.0f, 0.0f)));
}

void MatrixLookAtRH(D3DMATRIX* out, const float eye[3], const float at[3], const float up[3]) {
    Store(out, glm::lookAtRH(glm::vec3(eye[0], eye[1], eye[2]), glm::vec3(at[0], at[1], at[2]),
                             glm::vec3(up[0], up[1], up[2])));
}

void MatrixPerspectiveFovRH(D3DMATRIX* out, float fovY, float aspect, float zNear, float zFar) {
    if (std::isfinite(aspect) && aspect != 0.0f) {
        Store(out, glm::perspectiveRH_ZO(fovY, aspect, zNear, zFar));
        return;
    }
    // GLM refuses a zero or non-finite aspect; the same formula then gives an x scale of
    // infinity or NaN, which draws nothing.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    *out = D3DMATRIX{};
    out->m[0][0] = yScale / aspect;
    out->m[1][1] = yScale;
    out->m[2][2] = zFar / (zNear - zFar);
    out->m[2][3] = -1.0f;
    out->m[3][2] = zNear * zFar / (zNear - zFar);
}
