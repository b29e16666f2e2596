#include "template/algorithms/Polynom.h"

#include <cmath>
#include <sstream>

#include "tools/CLogger.h"

using norvane::tools::CLogger;
using norvane::tools::LOG_LEVEL_BASIC;

namespace norvane {

Polynom::Polynom(unsigned int degree) : degree__(degree), coefficients__(), initialized__(false) {}

Polynom::~Polynom() {}

int Polynom::solve(const std::vector<std::pair<double, double>>& points)
{
    const Eigen::Index columns = static_cast<Eigen::Index>(degree__) + 1;
    if (points.size() < static_cast<size_t>(columns)) {
        LOGGER("Vector is too small", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return -1;
    }

    const Eigen::Index rows = static_cast<Eigen::Index>(points.size());
    Eigen::MatrixXd a(rows, columns);
    Eigen::VectorXd b(rows);
    for (Eigen::Index i = 0; i < rows; ++i) {
        const double x = points[static_cast<size_t>(i)].first;
        const double y = points[static_cast<size_t>(i)].second;
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "points[i].first: %f    points[i].second: %f", x, y);
        // Powers from x^degree down to x; the constant column stays zero, so
        // the curve passes through the origin.
        for (Eigen::Index column = 0; column < columns - 1; ++column) {
            a(i, column) = std::pow(x, static_cast<double>(columns - 1 - column));
        }
        a(i, columns - 1) = 0.0;
        b(i) = y;
    }

    // The pivoting solver gives the rank-deficient zero column the coefficient 0,
    // but divides by zero when every column is zero (degree 0, or all x at 0):
    // then no curve through the origin beats the zero polynomial.
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(a);
    if (qr.maxPivot() == 0.0) {
        coefficients__ = Eigen::MatrixXd::Zero(columns, 1);
    } else {
        coefficients__ = qr.solve(b);
    }
    initialized__ = true;

    std::stringstream result;
    result << "Ergebnis " << std::endl << coefficients__ << std::endl;
    LOGGER(result.str(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    return 0;
}

double Polynom::get(double x) const
{
    if (!initialized__) {
        CLogger::getInstance()->warning("Polynom read before a fit", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return 0.0;
    }
    double y = 0.0;
    for (unsigned int i = 0; i < degree__; ++i) {
        y += coefficients__(static_cast<Eigen::Index>(i), 0) * std::pow(x, static_cast<double>(degree__ - i));
    }
    return y;
}

std::vector<double> Polynom::getCoefficients() const
{
    std::vector<double> coefficients;
    coefficients.reserve(static_cast<size_t>(coefficients__.size()));
    for (Eigen::Index i = 0; i < coefficients__.rows(); ++i) {
        coefficients.push_back(coefficients__(i, 0));
    }
    return coefficients;
}

bool Polynom::isInitialized() const
{
    return initialized__;
}

} // namespace norvane
