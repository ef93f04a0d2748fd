#include "beat_engine/CkaDENZ_If.h"
#include "beat_engine/kaDENZErrors.h"

#include <gtest/gtest.h>

#include <limits>

TEST(CkaDENZ_If, VersionAndBuildDate)
{
    EXPECT_EQ(CkaDENZ_If::GetVersion(CkaDENZ_If::kMajor), 3);
    EXPECT_EQ(CkaDENZ_If::GetVersion(CkaDENZ_If::kMinor), 2);
    EXPECT_EQ(CkaDENZ_If::GetVersion(CkaDENZ_If::kPatch), 9);
    EXPECT_EQ(CkaDENZ_If::GetVersion(CkaDENZ_If::kBuild), 27026);
    EXPECT_EQ(CkaDENZ_If::GetVersion(static_cast<CkaDENZ_If::Version_t>(7)), 3);
    EXPECT_STREQ(CkaDENZ_If::GetBuildDate(), "Dec 16 2021");
}

struct RefusedCreation
{
    int variant;
    float windowSeconds;
};

class CkaDENZ_IfRefuses : public ::testing::TestWithParam<RefusedCreation> {};

TEST_P(CkaDENZ_IfRefuses, BadVariantOrWindowLength)
{
    const auto [variant, windowSeconds] = GetParam();
    CkaDENZ_If* engine = reinterpret_cast<CkaDENZ_If*>(&engine);  // not null before the call
    EXPECT_EQ(CkaDENZ_If::CreateInstance(engine, 44100, 2, static_cast<CkaDENZ_If::ekaDENZVersion_t>(variant),
                                         windowSeconds),
              kaDENZ::kInvalidParamError);
    EXPECT_EQ(engine, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CkaDENZ_IfRefuses, ::testing::Values(
    RefusedCreation { 3, 30.0f },
    RefusedCreation { -1, 30.0f },
    RefusedCreation { 1, 0.5f },
    RefusedCreation { 1, 301.0f },
    RefusedCreation { 1, std::numeric_limits<float>::quiet_NaN() },
    RefusedCreation { 1, std::numeric_limits<float>::infinity() },
    RefusedCreation { 0, -std::numeric_limits<float>::infinity() }));

TEST(CkaDENZ_If, DestroyingNullIsRefused)
{
    CkaDENZ_If* engine = nullptr;
    EXPECT_EQ(CkaDENZ_If::DestroyInstance(engine), kaDENZ::kInvalidParamError);
}
