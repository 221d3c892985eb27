/*
 * Checks the named, typed parameter set on its own, without a controller around it. Each test
 * takes a fresh set of four from MakeParams, writes by name or by resolved id and reads the values
 * back. Misuse, such as an unknown name, a wrong type or a second declaration, must leave the
 * stored values alone. Where warnings matter, the log capture is created before the calls that
 * raise them.
 */
#include "platform/anim/AnimParameters.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace eng {
namespace {

// Defaults are passed as numbers whatever the type, so 1 makes the bool true; the trigger has none
// and starts unset. The name "Hero" is what the warnings must mention.
AnimParameters MakeParams() {
    AnimParameters p("Hero");
    p.Declare("Death", AnimParamType::Trigger);
    p.Declare("IdleStart", AnimParamType::Bool, 1);
    p.Declare("Position", AnimParamType::Int, 2);
    p.Declare("NormalizedSpeed", AnimParamType::Float, 0.25f);
    return p;
}

TEST(AnimParameters, SetAndReadEveryType) {
    AnimParameters p = MakeParams();
    EXPECT_TRUE(p.GetBool("IdleStart"));
    EXPECT_EQ(p.GetInteger("Position"), 2);
    EXPECT_FLOAT_EQ(p.GetFloat("NormalizedSpeed"), 0.25f);

    // Each new value differs from its default, so a write that was lost would fail the reads
    // below.
    p.SetTrigger("Death");
    p.SetBool("IdleStart", false);
    p.SetInteger("Position", -3);
    p.SetFloat("NormalizedSpeed", 0.75f);
    EXPECT_TRUE(p.GetTrigger("Death"));
    EXPECT_FALSE(p.GetBool("IdleStart"));
    EXPECT_EQ(p.GetInteger("Position"), -3);
    EXPECT_FLOAT_EQ(p.GetFloat("NormalizedSpeed"), 0.75f);
    p.ResetTrigger("Death");
    EXPECT_FALSE(p.GetTrigger("Death"));
}

TEST(AnimParameters, ResetToDefaultsRestoresDeclaredValues) {
    AnimParameters p = MakeParams();
    p.SetTrigger("Death");
    p.SetBool("IdleStart", false);
    p.SetInteger("Position", 0);
    p.SetFloat("NormalizedSpeed", 1);
    p.ResetToDefaults();
    EXPECT_FALSE(p.GetTrigger("Death"));
    EXPECT_TRUE(p.GetBool("IdleStart"));
    EXPECT_EQ(p.GetInteger("Position"), 2);
    EXPECT_FLOAT_EQ(p.GetFloat("NormalizedSpeed"), 0.25f);
}

TEST(AnimParameters, UnknownNameWarnsOncePerNameAndChangesNothing) {
    LogCapture log;
    AnimParameters p = MakeParams();
    p.SetBool("Jump", true);
    p.SetBool("Jump", true);
    // Reading an unknown bool gives false. As Jump has already been reported, this adds no
    // warning: three uses of Jump and one of Dive leave two in all.
    EXPECT_FALSE(p.GetBool("Jump"));
    p.SetTrigger("Dive");
    ASSERT_EQ(log.Warnings().size(), 2u);
    EXPECT_NE(log.Warnings()[0].find("Hero"), std::string::npos);
    EXPECT_NE(log.Warnings()[0].find("Jump"), std::string::npos);
    EXPECT_NE(log.Warnings()[1].find("Dive"), std::string::npos);
}

TEST(AnimParameters, WrongTypeIsAWarningAndLeavesTheValue) {
    LogCapture log;
    AnimParameters p = MakeParams();
    p.SetInteger("IdleStart", 0);  // a bool set as an int
    // Had the 0 been stored, this would read false.
    EXPECT_TRUE(p.GetBool("IdleStart"));
    EXPECT_TRUE(log.HasWarningContaining("'IdleStart' is a bool, not an int"));
}

TEST(AnimParameters, ResolvedIdsReachTheSameSlotsAsNames) {
    AnimParameters p = MakeParams();
    ParamId speed = p.Lookup("NormalizedSpeed", AnimParamType::Float);
    ASSERT_TRUE(speed.Valid());
    p.SetFloat(speed, 0.5f);
    EXPECT_FLOAT_EQ(p.GetFloat("NormalizedSpeed"), 0.5f);
    // An id that failed to resolve is ignored rather than writing some other slot.
    LogCapture log;
    // The failed lookup returns an invalid id, not the id of some existing parameter. Writing 9
    // through it must leave the speed at 0.5.
    ParamId missing = p.Lookup("Nope", AnimParamType::Float);
    EXPECT_FALSE(missing.Valid());
    p.SetFloat(missing, 9);
    EXPECT_FLOAT_EQ(p.GetFloat(speed), 0.5f);
}

TEST(AnimParameters, RedeclaringKeepsTheFirstDeclaration) {
    AnimParameters p = MakeParams();
    // The same name and type returns the first id and drops the new default, so Position stays 2,
    // not 7. The same name with another type returns an invalid id and adds no parameter, so the
    // count stays 4.
    EXPECT_EQ(p.Declare("Position", AnimParamType::Int, 7), p.Find("Position"));
    EXPECT_FALSE(p.Declare("Position", AnimParamType::Float).Valid());
    EXPECT_EQ(p.Count(), 4);
    EXPECT_EQ(p.GetInteger("Position"), 2);
}

}  // namespace
}  // namespace eng
