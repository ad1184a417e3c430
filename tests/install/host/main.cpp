// A host of the installed library: checks the link with fnEngine, builds orientations, moves
// through them with Slerp and SquadSlerp and compares the results with glm. Exit status 0 when
// everything agrees.
#include <Engine/Engine.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace
{
int failures = 0;

glm::quat ToGlm(const CEng_Quaternion &q)
{
    return glm::quat(q.w, q.x, q.y, q.z);
}

void Check(const char *what, const CEng_Quaternion &q, const glm::quat &expected)
{
    // q and -q are the same orientation.
    const float distance =
        std::fmin(glm::length(ToGlm(q) - expected), glm::length(ToGlm(q) + expected));
    std::printf("%-28s (%+.6f, %+.6f, %+.6f, %+.6f) %s\n", what, q.w, q.x, q.y, q.z,
                distance < 1e-5f ? "ok" : "MISMATCH");
    if (!(distance < 1e-5f))
        ++failures;
}
} // namespace

int main()
{
    if (fnEngine() != 42 || nEngine != 0)
    {
        std::printf("the library's identity is wrong: fnEngine() = %d, nEngine = %d\n", fnEngine(),
                    nEngine);
        return 1;
    }

    // Keys of a path: degrees through EulerToQuat, radians through the axis-angle constructor.
    CEng_Quaternion keys[4];
    keys[0].EulerToQuat(0, 0, 0);
    keys[1].EulerToQuat(40, 10, -20);
    keys[2] = CEng_Quaternion(1.2f, 0.0f, 1.0f, 1.0f);
    keys[3].EulerToQuat(-30, 60, 90);
    glm::quat g[4];
    for (int i = 0; i < 4; ++i)
        g[i] = ToGlm(keys[i]);
    Check("axis-angle key", keys[2], glm::angleAxis(1.2f, glm::normalize(glm::vec3(0, 1, 1))));
    Check("Euler key", keys[1],
          glm::angleAxis(glm::radians(-20.0f), glm::vec3(0, 0, 1)) *
              glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0)) *
              glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0)));

    CEng_Quaternion s1, s2;
    s1.InnerPoint(keys[0], keys[1], keys[2]);
    s2.InnerPoint(keys[1], keys[2], keys[3]);
    const glm::quat g1 = glm::intermediate(g[0], g[1], g[2]);
    const glm::quat g2 = glm::intermediate(g[1], g[2], g[3]);
    Check("inner control point", s1, g1);

    char label[64];
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        CEng_Quaternion q;
        q.Slerp(keys[1], keys[2], t);
        std::snprintf(label, sizeof label, "Slerp t=%.2f", t);
        Check(label, q, glm::slerp(g[1], g[2], t));
        q.SquadSlerp(keys[1], s1, s2, keys[2], t);
        std::snprintf(label, sizeof label, "SquadSlerp t=%.2f", t);
        Check(label, q, glm::squad(g[1], g[2], g1, g2, t));
    }

    // The angles a frame would hand to glRotatef come back as they went in.
    float ax, ay, az;
    keys[3].GetEulerAngles(ax, ay, az);
    std::printf("GetEulerAngles               (%.4f, %.4f, %.4f)\n", ax, ay, az);
    if (std::fabs(ax + 30) > 1e-3f || std::fabs(ay - 60) > 1e-3f || std::fabs(az - 90) > 1e-3f)
        ++failures;

    std::printf("%s\n", failures ? "FAILED" : "all results agree");
    return failures ? 1 : 0;
}
