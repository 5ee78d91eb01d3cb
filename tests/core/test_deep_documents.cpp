// Documents that patches nest far deeper than the parser's limit, on a thread with a small
// stack: whatever the library accepts prints, copies, compares and is freed without one call
// level per tree level.
#include "glimvane/core/json.h"
#include "glimvane/core/jsonvariant.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/variant.h"
#include "support/deep_documents.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine {
namespace {

constexpr int kDeepLevels = 100000;

using testing::grownByPatches;
using testing::onSmallStack;

std::string deepNestedText(int levels) {
    std::string text;
    for (int at = 0; at < levels; ++at)
        text += R"({"d":)";
    return text + R"("leaf")" + std::string(levels, '}');
}

TEST(DeepDocuments, JsonAndPatchesCarryingItWorkOnASmallStack) {
    onSmallStack([] {
        Json document = grownByPatches(kDeepLevels);
        const std::string text = document.toString();
        EXPECT_EQ(text, deepNestedText(kDeepLevels));
        {
            Json copy(document);
            EXPECT_TRUE(copy == document);
            Patch carrying;
            carrying.append(PatchOp::replace("/deep", document));
            const Patch copied = carrying;
            EXPECT_NE(copied.toString().find(text), std::string::npos);
            Patch difference;
            EXPECT_TRUE(Patch::diff(document, copy, difference));
            EXPECT_EQ(difference.size(), 0u);
            // Its own text is deeper than the reader takes: refused, not a crash.
            Patch reread;
            EXPECT_FALSE(reread.parseString(copied.toString()));
        }
        document = Json();
    });
}

// A value converted to a Variant: either refused up front, or a Variant that prints, copies,
// compares, converts back and is freed on a small stack.
TEST(DeepDocuments, VariantsOfDeepDocumentsAreRefusedOrWork) {
    onSmallStack([] {
        for (const int levels : {kDeepLevels, 1000, 100, 10}) {
            SCOPED_TRACE(levels);
            const Json document = grownByPatches(levels);
            Variant value;
            if (!toVariant(document, value, VariantType::VariantMap)) {
                EXPECT_EQ(value.type(), VariantType::Undefined);
                continue;
            }
            EXPECT_EQ(value.type(), VariantType::VariantMap);
            const std::string text = value.asString();
            EXPECT_EQ(text.size(), std::size_t(levels) * 5 + 4); // "{d: " and "}" a level
            {
                Variant copy(value);
                EXPECT_TRUE(copy == value);
                Variant assigned;
                assigned = copy;
                EXPECT_EQ(assigned.asString(), text);
            }
            Json back;
            ASSERT_TRUE(fromVariant(value, back));
            EXPECT_TRUE(back == document);
            value.reset();
        }
    });
}

// The limit refuses by depth alone: the deepest value accepted, and one level more.
TEST(DeepDocuments, TheDeepestAcceptedValueWorksOnASmallStack) {
    onSmallStack([] {
        int accepted = 0;
        for (int levels = 16; levels <= kDeepLevels; levels *= 2) {
            Variant value;
            if (!toVariant(grownByPatches(levels), value, VariantType::VariantMap))
                break;
            accepted = levels;
        }
        ASSERT_GE(accepted, 32) << "what the parser reads must convert";
        // Counted inside a vector too; what is refused leaves the target as it was.
        Json inVector(JsonArray{grownByPatches(accepted * 2)});
        Variant refused(1);
        EXPECT_FALSE(toVariant(inVector, refused, VariantType::VariantVector));
        EXPECT_EQ(refused.type(), VariantType::Int);
        Variant deepest;
        ASSERT_TRUE(toVariant(grownByPatches(accepted), deepest, VariantType::VariantMap));
        const Variant copy(deepest);
        EXPECT_TRUE(copy == deepest);
        EXPECT_EQ(copy.asString().size(), std::size_t(accepted) * 5 + 4);
    });
}

} // namespace
} // namespace tessarine
