/*
 * Tests the scanner that cuts list text into fields. The caller says at each read whether a record
 * starts there, and that flag decides what the end of the text means: after a comma it is one more
 * empty field inside a record, but no field at a record's start. Fixed texts pin down these rules
 * and the positions, and random texts check that reading does not go backwards and stays inside
 * the text.
 */
#include "listfile/listfieldscanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zorvik {
namespace {

// Only the first read is flagged as a record's start, so line ends merely separate fields here and
// the whole text counts as one record.
std::vector<std::string> fieldsOf(std::string_view text)
{
    ListFieldScanner scanner(text);
    std::vector<std::string> fields;
    std::string_view field;
    while (scanner.readField(field, fields.empty()))
        fields.emplace_back(field);
    return fields;
}

TEST(ListFieldScanner, CommaBeforeTheEndGivesOneMoreEmptyField)
{
    EXPECT_EQ(fieldsOf("\"a\","), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(fieldsOf("a,\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(fieldsOf("a\r\n"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(fieldsOf(""), (std::vector<std::string>{}));

    // At a record's start, what is left after a trailing comma is no record.
    ListFieldScanner scanner("\"a\",");
    std::string_view field;
    ASSERT_TRUE(scanner.readField(field, true));
    EXPECT_TRUE(scanner.atEnd());
}

TEST(ListFieldScanner, FieldsAreViewsIntoTheText)
{
    const std::string text = "\"a,b\",c\r\n\"d\"";
    ListFieldScanner scanner(text);
    std::string_view field;
    ASSERT_TRUE(scanner.readField(field, true));
    // The view starts one past the opening quote, inside the caller's text, so that text has to
    // outlive the field.
    EXPECT_EQ(field.data(), text.data() + 1);
    EXPECT_EQ(field, "a,b");
    ASSERT_TRUE(scanner.readField(field));
    EXPECT_EQ(field, "c");
    // Five bytes of quoted field, a comma, c and CR LF make 9.
    EXPECT_EQ(scanner.position(), 9u);
    EXPECT_FALSE(scanner.atEnd());
    ASSERT_TRUE(scanner.readField(field, true));
    EXPECT_EQ(field, "d");
    EXPECT_TRUE(scanner.atEnd());
    EXPECT_FALSE(scanner.readField(field));
}

TEST(ListFieldScanner, LongUnquotedFields)
{
    // Longer than one vector step, with the delimiter at every offset.
    for (std::size_t n = 0; n < 70; ++n) {
        const std::string name(n, 'x');
        for (const char *end : {",", "\r", "\n", ""}) {
            const std::string text = name + end + "y";
            ListFieldScanner scanner(text);
            std::string_view field;
            ASSERT_TRUE(scanner.readField(field, false));
            // With no delimiter the y belongs to the same field, which then runs to the end of the
            // text.
            if (*end == '\0') {
                EXPECT_EQ(field, name + "y");
            } else {
                EXPECT_EQ(field, name);
                ASSERT_TRUE(scanner.readField(field, false));
                EXPECT_EQ(field, "y");
            }
        }
    }
}

TEST(ListFieldScanner, RandomTextNeverHangsOrLeavesTheText)
{
    const char alphabet[] = {'"', ',', '\r', '\n', 'a', ' ', '\0'};
    std::mt19937 random(1234);
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 80, ' ');
        for (char &c : text)
            c = alphabet[random() % sizeof alphabet];
        ListFieldScanner scanner(text);
        const int fieldCount = 1 + int(random() % 6);
        std::size_t fields = 0;
        bool broken = false;
        while (!broken && !scanner.atEnd()) {
            for (int i = 0; i < fieldCount && !broken; ++i) {
                const std::size_t before = scanner.position();
                std::string_view field;
                broken = !scanner.readField(field, i == 0);
                ASSERT_GE(scanner.position(), before);
                ASSERT_LE(scanner.position(), text.size());
                if (!broken) {
                    ASSERT_GE(field.data(), text.data());
                    ASSERT_LE(field.data() + field.size(), text.data() + text.size());
                }
                // The cap turns a scanner that stops advancing into a failure instead of an
                // endless loop.
                ASSERT_LE(++fields, 2 * text.size() + 2);
            }
        }
    }
}

} // namespace
} // namespace zorvik
