/*
 * Fits polynomials to points with solve() and checks the result through getCoefficients() and
 * get(). Coefficients come highest power first with the constant last, and the fitted constant is
 * zero in these cases, so the curves run through the origin. Calls that may log run inside
 * capturedOutput(), which returns the text for the tests that check it.
 */
#include "template/algorithms/Polynom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/CapturedOutput.h"
#include "tools/CLogger.h"

using norvane::Polynom;
using norvane::testsupport::capturedOutput;
using Points = std::vector<std::pair<double, double>>;

namespace {

class PolynomTest : public ::testing::Test {
protected:
    // The logger is one shared instance, so its level is set anew before each test; some tests
    // look for messages in its output.
    void SetUp() override
    {
        norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_BASIC);
    }

    // Samples f at steps of 0.5 starting from -0.5. A count of 8 gives x from -0.5 to 3.0, with x
    // = 0 as the second point.
    static Points sample(const std::function<double(double)>& f, int count)
    {
        Points points;
        for (int i = 1; i <= count; ++i) {
            const double x = 0.5 * i - 1.0;
            points.emplace_back(x, f(x));
        }
        return points;
    }
};

TEST_F(PolynomTest, TooFewPointsAreRefusedWithALogLine)
{
    // Degree 2 has three coefficients, so 0, 1 and 2 points are all too few.
    for (size_t count = 0; count < 3; ++count) {
        SCOPED_TRACE(count);
        Polynom polynom(2);
        const Points points(count, std::make_pair(1.0, 1.0));
        // Starts at the success value, so the -1 must come from solve().
        int result = 0;
        const std::string out = capturedOutput([&] { result = polynom.solve(points); });
        EXPECT_EQ(result, -1);
        EXPECT_NE(out.find("Vector is too small"), std::string::npos) << out;
        EXPECT_FALSE(polynom.isInitialized());
    }
}

TEST_F(PolynomTest, ExactParabolaThroughTheOriginIsFoundAndLogged)
{
    Polynom polynom(2);
    int result = -1;
    // The points lie on 2x^2 + 3x: 2 + 3 = 5, 8 + 6 = 14, 18 + 9 = 27. At x = 4 the same curve
    // gives 32 + 12 = 44.
    const std::string out = capturedOutput([&] { result = polynom.solve({{1, 5}, {2, 14}, {3, 27}}); });
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(polynom.isInitialized());

    const std::vector<double> c = polynom.getCoefficients();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0], 2.0, 1e-9);
    EXPECT_NEAR(c[1], 3.0, 1e-9);
    EXPECT_NEAR(c[2], 0.0, 1e-9);
    EXPECT_NEAR(polynom.get(4), 44.0, 1e-9);

    EXPECT_NE(out.find("points[i].first: 2.000000    points[i].second: 14.000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(): Ergebnis \n"), std::string::npos) << out;
}

// Every degree fills its design rows with x^degree .. x and a zero constant
// column, so polynomials through the origin are matched exactly.
TEST_F(PolynomTest, EveryDegreeFitsAPolynomialThroughTheOrigin)
{
    struct Case {
        unsigned int degree;
        std::vector<double> coefficients;
    };
    const Case cases[] = {
        {1, {-4.0, 0.0}},
        {2, {0.5, -1.0, 0.0}},
        {3, {1.0, -2.0, 0.5, 0.0}},
        {4, {0.25, 0.0, -3.0, 2.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degree);
        const auto f = [&](double x) {
            double y = 0.0;
            // Index i belongs to the power degree - i; the loop stops before the last coefficient,
            // the zero constant.
            for (unsigned int i = 0; i < c.degree; ++i) {
                y += c.coefficients[i] * std::pow(x, c.degree - i);
            }
            return y;
        };
        Polynom polynom(c.degree);
        capturedOutput([&] { EXPECT_EQ(polynom.solve(sample(f, 8)), 0); });
        const std::vector<double> found = polynom.getCoefficients();
        ASSERT_EQ(found.size(), c.coefficients.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i], c.coefficients[i], 1e-8) << "coefficient " << i;
        }
        // 3.5 lies beyond the last sampled x of 3.0, where small coefficient errors grow, hence
        // the wider tolerance.
        EXPECT_NEAR(polynom.get(3.5), f(3.5), 1e-7);
    }
}

// Without any non-zero column (degree 0, or every x at 0) the best curve
// through the origin is the zero polynomial, not a division by zero.
TEST_F(PolynomTest, AllZeroDesignGivesTheZeroPolynomial)
{
    struct Case {
        unsigned int degree;
        Points points;
    };
    // Each case has degree + 1 points or more, so none is refused for its size. In the last one
    // the y values differ at the same x, so no curve meets them all.
    const Case cases[] = {{0, {{1, 5}}}, {0, {{1, 5}, {2, 7}}}, {2, {{0, 1}, {0, 2}, {0, 3}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degree);
        Polynom polynom(c.degree);
        capturedOutput([&] { EXPECT_EQ(polynom.solve(c.points), 0); });
        EXPECT_EQ(polynom.getCoefficients(), std::vector<double>(c.degree + 1, 0.0));
        EXPECT_EQ(polynom.get(7.0), 0.0);
    }
}

TEST_F(PolynomTest, WithoutAConstantTermTheLeastSquaresParabolaIsFound)
{
    // y = x^2 + 1 cannot pass through the origin; compare with the solution
    // of the normal equations for y = c0*x^2 + c1*x.
    const Points points = {{1, 2}, {2, 5}, {3, 10}, {4, 17}};
    double s4 = 0, s3 = 0, s2 = 0, s2y = 0, s1y = 0;
    for (const auto& p : points) {
        const double x = p.first;
        s4 += std::pow(x, 4);
        s3 += std::pow(x, 3);
        s2 += x * x;
        s2y += x * x * p.second;
        s1y += x * p.second;
    }
    // Cramer's rule on the two equations. The sums are s4 = 354, s3 = 100, s2 = 30, s2y = 384 and
    // s1y = 110, so det = 10620 - 10000 = 620, c0 = 520 / 620 and c1 = 540 / 620.
    const double det = s4 * s2 - s3 * s3;
    const double c0 = (s2y * s2 - s3 * s1y) / det;
    const double c1 = (s4 * s1y - s3 * s2y) / det;

    Polynom polynom(2);
    capturedOutput([&] { ASSERT_EQ(polynom.solve(points), 0); });
    const std::vector<double> c = polynom.getCoefficients();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0], c0, 1e-9);
    EXPECT_NEAR(c[1], c1, 1e-9);
    EXPECT_NEAR(c[2], 0.0, 1e-9);
    EXPECT_NEAR(polynom.get(2.0), 4 * c0 + 2 * c1, 1e-9);
}

TEST_F(PolynomTest, ResultsBeforeTheFirstFitAreZeroAndARefusedFitKeepsTheLastOne)
{
    Polynom polynom(2);
    EXPECT_FALSE(polynom.isInitialized());
    EXPECT_TRUE(polynom.getCoefficients().empty());
    // Starts away from zero, so the 0.0 checked below must come from get().
    double before = 1.0;
    const std::string out = capturedOutput([&] { before = polynom.get(3.0); });
    EXPECT_EQ(before, 0.0);
    EXPECT_NE(out.find("<5>"), std::string::npos) << out;

    capturedOutput([&] { ASSERT_EQ(polynom.solve({{1, 5}, {2, 14}, {3, 27}}), 0); });
    // One point is too few for degree 2. The refusal must leave the earlier coefficients in place,
    // so get(4) still gives 44.
    capturedOutput([&] { EXPECT_EQ(polynom.solve({{1, 1}}), -1); });
    EXPECT_TRUE(polynom.isInitialized());
    EXPECT_NEAR(polynom.get(4), 44.0, 1e-9);
}

} // namespace
