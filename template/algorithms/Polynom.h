#ifndef NORVANE_TEMPLATE_ALGORITHMS_POLYNOM_H
#define NORVANE_TEMPLATE_ALGORITHMS_POLYNOM_H

#include <Eigen/Dense>

#include <utility>
#include <vector>

namespace norvane {

// Least-squares fit of a polynomial without constant term through measured
// points: for degree 2, y = c0*x^2 + c1*x, a parabola through the origin.
class Polynom {
public:
    explicit Polynom(unsigned int degree);
    virtual ~Polynom();

    // Points are (x, y); -1 when there are fewer than degree + 1 of them.
    // A refused fit keeps the previous result.
    int solve(const std::vector<std::pair<double, double>>& points);
    // The fitted polynomial at x; 0.0 before the first fit.
    double get(double x) const;
    // degree + 1 coefficients, highest power first, the last (constant) one
    // always 0; empty before the first fit.
    std::vector<double> getCoefficients() const;
    // True after the first successful fit.
    bool isInitialized() const;

private:
    unsigned int degree__;
    Eigen::MatrixXd coefficients__;
    bool initialized__;
};

} // namespace norvane

#endif
