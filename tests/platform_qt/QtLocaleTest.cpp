// Starting Qt must not change how the C library reads and writes numbers:
// map, settings and .MAP files always use a decimal point.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qt/QtBackend.h"

TEST(QtLocale, NumbersStayInTheCLocaleAfterQtStarts) {
    // Qt adopts the environment's locale when it starts; C.UTF-8 is always
    // present and is enough to show whether LC_NUMERIC was left alone.
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "vasp_qt_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(platform::UseQtBackend(argc, argv));

    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    float value = 0.0f;
    ASSERT_EQ(std::sscanf("10.5", "%f", &value), 1);
    EXPECT_EQ(value, 10.5f);
}
