/*
 * Turns the constraints of a view tree into frames by treating each axis as a linear program.
 * Problem gathers the constraint-driven views under a root and writes their constraints, intrinsic
 * sizes and fitting target as rows over numbered variables; Simplex solves those rows by priority
 * and hands back one value per variable. The free function solve runs the horizontal axis first,
 * because its widths feed the label heights of the vertical one, then joins both into frames.
 * solveRootedAt applies that result to the views, while fittingSize reads just the root's size and
 * moves nothing.
 */
#include "Platform/ui/LayoutEngine.h"

#include "Platform/Log.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UIView.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace platform::ui::layout {

namespace {

// Coefficients smaller than this count as zero, so terms that cancel apart from rounding noise
// don't turn into near-zero tableau entries.
constexpr double kEps = 1e-9;

// ---- Linear rows -------------------------------------------------------------------------

struct Expr {
    // A term that cancels stays in the map with a coefficient near zero, so readers filter by kEps
    // instead of testing whether the map is empty.
    std::map<int, double> terms; // variable → coefficient
    double constant = 0;

    // Adds k times the other expression in place. A negative k moves it to the other side of a
    // relation, and 0.5 on a size gives the distance to a centre.
    Expr& add(const Expr& o, double k = 1) {
        for (auto& [v, c] : o.terms) terms[v] += c * k;
        constant += o.constant * k;
        return *this;
    }
    static Expr var(int v, double k = 1) {
        Expr e;
        e.terms[v] = k;
        return e;
    }
    static Expr value(double c) {
        Expr e;
        e.constant = c;
        return e;
    }
    bool hasVariables() const {
        return std::any_of(terms.begin(), terms.end(), [](const auto& t) { return std::fabs(t.second) > kEps; });
    }
};

enum class Rel { Eq, Ge, Le }; // expression REL 0

struct Row {
    Expr e;
    Rel rel = Rel::Eq;
    // 1000 makes the row hard. A lower value gives the row slack columns, so it can be violated at
    // a cost.
    double priority = 1000;
    const NSLayoutConstraint* source = nullptr; // nullptr for intrinsic sizes and fitting targets
    // Copied from the constraint's creation counter, so a larger number means a newer constraint.
    // This picks the row to relax in a conflict.
    uint64_t order = 0;
};

// ---- A dense simplex: lexicographic minimisation over priority levels --------------------
//
// Free variables are split in two non-negative columns. Each soft row has slack columns
// costed at its level. Phase 1 finds a point meeting the required rows; then each level,
// highest first, is minimised and held by locking the columns whose reduced cost is
// positive; last, the sum of |variable| is minimised (every variable weakly stays at 0).
// Bland's rule keeps the result deterministic.
class Simplex {
public:
    // Builds the tableau in a fixed column order: two columns per variable, soft slacks,
    // inequality columns, then artificials. Variable v is column 2v minus column 2v+1, which lets
    // a value such as -30 exist although no column may go below zero.
    Simplex(int freeVariables, const std::vector<Row>& rows) : nFree_(freeVariables) {
        ncols_ = 2 * nFree_;
        columnLevel_.assign(static_cast<size_t>(ncols_), -1); // the variables' own columns cost nothing
        struct Built {
            std::map<int, double> coef;
            double rhs;
            Rel rel;
        };
        std::vector<Built> built;
        for (size_t r = 0; r < rows.size(); ++r) {
            const Row& row = rows[r];
            Built b;
            for (auto& [v, c] : row.e.terms) {
                if (std::fabs(c) < kEps) continue;
                b.coef[2 * v] += c;
                b.coef[2 * v + 1] -= c;
            }
            // A row reads expression REL 0, so its constant changes sign on the way to the
            // right-hand side: x - 100 == 0 becomes x = 100.
            b.rhs = -row.e.constant;
            b.rel = row.rel;
            if (row.priority < 1000) {
                const int level = levelOf(row.priority);
                // The two slacks absorb an error in either direction. For x == 100 with x held at
                // 90 by harder rows, the first takes 10 and the second stays 0, so the level pays
                // 10.
                if (row.rel == Rel::Eq) { // e + s- - s+ = 0
                    b.coef[addColumn(level)] += 1;
                    b.coef[addColumn(level)] -= 1;
                } else if (row.rel == Rel::Ge) { // e + s >= 0
                    b.coef[addColumn(level)] += 1;
                } else { // e - s <= 0
                    b.coef[addColumn(level)] -= 1;
                }
            }
            built.push_back(std::move(b));
        }
        // Surplus or slack columns for inequalities, then one artificial column per row.
        for (auto& b : built) {
            // After this step each row is an equation, which is why the later sign flip needn't
            // reverse any relation.
            if (b.rel == Rel::Ge) b.coef[addColumn(-1)] -= 1;
            if (b.rel == Rel::Le) b.coef[addColumn(-1)] += 1;
        }
        firstArtificial_ = ncols_;
        m_ = static_cast<int>(built.size());
        for (int i = 0; i < m_; ++i) addColumn(-1);
        t_.assign(static_cast<size_t>(m_), std::vector<double>(static_cast<size_t>(ncols_) + 1, 0));
        basis_.assign(static_cast<size_t>(m_), 0);
        for (int i = 0; i < m_; ++i) {
            // Rows with a negative right-hand side are negated so that each artificial starts at a
            // value of zero or more. That makes the artificials a valid starting basis: -x = -100
            // is stored as x = 100.
            double sign = built[size_t(i)].rhs < 0 ? -1 : 1;
            for (auto& [c, v] : built[size_t(i)].coef) t_[size_t(i)][size_t(c)] = v * sign;
            t_[size_t(i)][size_t(ncols_)] = built[size_t(i)].rhs * sign;
            t_[size_t(i)][size_t(firstArtificial_ + i)] = 1;
            basis_[size_t(i)] = firstArtificial_ + i;
        }
        locked_.assign(static_cast<size_t>(ncols_), false);
    }

    // The variables' values, or nullopt when the required rows can't all hold.
    std::optional<std::vector<double>> solve() {
        // Phase 1 charges 1 for each artificial. A total of zero means the real columns alone
        // satisfy the rows.
        std::vector<double> c(static_cast<size_t>(ncols_), 0);
        for (int j = firstArtificial_; j < ncols_; ++j) c[size_t(j)] = 1;
        if (!optimise(c)) return std::nullopt;
        // Rounding can leave a tiny remainder, so infeasibility is declared above a tolerance
        // rather than above exact zero.
        if (objective(c) > 1e-6) return std::nullopt;
        // A basic artificial is at about zero here, so swapping it for a real column doesn't move
        // the point. A row with no usable real column is redundant and keeps its artificial.
        for (int i = 0; i < m_; ++i) { // drive artificials out of the basis where possible
            if (basis_[size_t(i)] < firstArtificial_) continue;
            for (int j = 0; j < firstArtificial_; ++j)
                if (std::fabs(t_[size_t(i)][size_t(j)]) > 1e-9) {
                    pivot(i, j);
                    break;
                }
        }
        // Without this lock an artificial, which costs nothing in the later stages, could re-enter
        // and break a required row unnoticed.
        for (int j = firstArtificial_; j < ncols_; ++j) locked_[size_t(j)] = true;
        std::vector<int> levels;
        for (auto& [p, l] : levels_) levels.push_back(l);
        // Level numbers follow the order in which priorities were first seen in the rows, so they
        // must be sorted by the priority they stand for before the stages run.
        std::sort(levels.begin(), levels.end(), [&](int a, int b) { return priorities_[size_t(a)] > priorities_[size_t(b)]; });
        for (int level : levels) {
            std::fill(c.begin(), c.end(), 0);
            for (int j = 0; j < ncols_; ++j)
                if (columnLevel_[size_t(j)] == level) c[size_t(j)] = 1;
            // Costs and columns are both non-negative, so the objective can't fall below zero and
            // no level is unbounded.
            optimise(c);
            lockPositiveReducedCosts(c);
        }
        // Charging both halves of a variable makes their sum its absolute value. A variable that
        // no row pins down therefore ends at 0 instead of at an arbitrary feasible value.
        std::fill(c.begin(), c.end(), 0);
        for (int j = 0; j < 2 * nFree_; ++j) c[size_t(j)] = 1;
        optimise(c);
        std::vector<double> x(static_cast<size_t>(nFree_), 0);
        std::vector<double> col(static_cast<size_t>(ncols_), 0);
        // Columns outside the basis are zero by definition, so reading the basic ones from the
        // right-hand side gives the complete point.
        for (int i = 0; i < m_; ++i) col[size_t(basis_[size_t(i)])] = t_[size_t(i)][size_t(ncols_)];
        for (int v = 0; v < nFree_; ++v) x[size_t(v)] = col[size_t(2 * v)] - col[size_t(2 * v + 1)];
        return x;
    }

private:
    // Rows with equal priority share one level, so their violations are added up and traded
    // against each other rather than ranked.
    int levelOf(double priority) {
        auto it = levels_.find(priority);
        if (it != levels_.end()) return it->second;
        int l = static_cast<int>(priorities_.size());
        priorities_.push_back(priority);
        levels_[priority] = l;
        return l;
    }
    // Keeps columnLevel_ and ncols_ in step. Columns have to be added before the tableau is
    // allocated, since its width is fixed then.
    int addColumn(int level) {
        columnLevel_.push_back(level);
        return ncols_++;
    }
    // How much the objective changes per unit of column j entering the basis. A negative result
    // means that raising the column lowers the cost.
    double reducedCost(const std::vector<double>& c, int j) const {
        double r = c[size_t(j)];
        for (int i = 0; i < m_; ++i) r -= c[size_t(basis_[size_t(i)])] * t_[size_t(i)][size_t(j)];
        return r;
    }
    double objective(const std::vector<double>& c) const {
        double z = 0;
        for (int i = 0; i < m_; ++i) z += c[size_t(basis_[size_t(i)])] * t_[size_t(i)][size_t(ncols_)];
        return z;
    }
    bool isBasic(int j) const { return std::find(basis_.begin(), basis_.end(), j) != basis_.end(); }
    // Valid right after optimise with the same costs. Raising a column with a positive reduced
    // cost would worsen this level, so it is frozen at zero; columns with zero reduced cost stay
    // free for lower levels to use.
    void lockPositiveReducedCosts(const std::vector<double>& c) {
        for (int j = 0; j < ncols_; ++j)
            if (!locked_[size_t(j)] && !isBasic(j) && reducedCost(c, j) > 1e-9) locked_[size_t(j)] = true;
    }
    // Makes column `col` basic in `row`: the row is scaled until the pivot entry is 1, then
    // subtracted from the others until their entry in that column is 0. The pivot value and each
    // factor are copied first because the loops overwrite the cells they come from.
    void pivot(int row, int col) {
        auto& pr = t_[size_t(row)];
        const double p = pr[size_t(col)];
        for (auto& v : pr) v /= p;
        for (int i = 0; i < m_; ++i) {
            if (i == row) continue;
            const double f = t_[size_t(i)][size_t(col)];
            if (std::fabs(f) < 1e-15) continue;
            auto& r = t_[size_t(i)];
            for (size_t k = 0; k < r.size(); ++k) r[k] -= f * pr[k];
        }
        basis_[size_t(row)] = col;
    }
    // Bland's rule; false when unbounded.
    bool optimise(const std::vector<double>& c) {
        // The cap bounds the work if rounding upsets the usual termination guarantee. Reaching it
        // gives false, just like an unbounded objective.
        for (int guard = 0; guard < 100000; ++guard) {
            int enter = -1;
            for (int j = 0; j < ncols_; ++j) {
                if (locked_[size_t(j)] || isBasic(j)) continue;
                // The first improving column is taken, not the steepest. Together with the
                // tie-break below, this lowest-index choice is what prevents cycling.
                if (reducedCost(c, j) < -1e-9) {
                    enter = j;
                    break;
                }
            }
            if (enter < 0) return true;
            int leave = -1;
            double best = 0;
            // The ratio test finds the row that reaches zero first. With right-hand sides 40 and
            // 30 and entries 2 and 1 the ratios are 20 and 30, so the first row leaves; going past
            // 20 would make its value negative.
            for (int i = 0; i < m_; ++i) {
                const double a = t_[size_t(i)][size_t(enter)];
                if (a <= 1e-9) continue;
                const double ratio = t_[size_t(i)][size_t(ncols_)] / a;
                if (leave < 0 || ratio < best - 1e-12 ||
                    (std::fabs(ratio - best) <= 1e-12 && basis_[size_t(i)] < basis_[size_t(leave)])) {
                    leave = i;
                    best = ratio;
                }
            }
            if (leave < 0) return false;
            pivot(leave, enter);
        }
        return false;
    }

    int nFree_ = 0, ncols_ = 0, m_ = 0, firstArtificial_ = 0;
    // One line per row, with the right-hand side in the extra last cell at index ncols_.
    std::vector<std::vector<double>> t_;
    // The column that is basic in each tableau line; pivot keeps it matched to t_.
    std::vector<int> basis_;
    std::vector<int> columnLevel_;
    // Locked columns may not enter the basis again. Locks accumulate from stage to stage and are
    // never released.
    std::vector<bool> locked_;
    std::map<double, int> levels_;
    std::vector<double> priorities_;
};

// ---- Problems over views ---------------------------------------------------------------------

bool horizontal(NSLayoutAttribute a) {
    // What isn't listed counts as vertical, including Baseline and NotAnAttribute. The caller
    // therefore compares the second attribute's axis just when there is a second item.
    return a == NSLayoutAttribute::Left || a == NSLayoutAttribute::Right || a == NSLayoutAttribute::Leading ||
           a == NSLayoutAttribute::Trailing || a == NSLayoutAttribute::Width || a == NSLayoutAttribute::CenterX;
}

bool isEdge(NSLayoutAttribute a) {
    return a != NSLayoutAttribute::Width && a != NSLayoutAttribute::Height && a != NSLayoutAttribute::CenterX &&
           a != NSLayoutAttribute::CenterY;
}

bool constraintDriven(const UIView& v) { return !v.translatesAutoresizingMaskIntoConstraints(); }

// Variables are numbered from the views' discovery order, and the results come back in that same
// order. One Problem serves both axes, horizontal and vertical, with the per-axis state reset at
// the start of solveAxis.
class Problem {
public:
    // The walk goes down through constraint-driven views and stops at a frame-placed one, whose
    // own descendants form a separate problem. The views must be indexed before constraints are
    // taken, because the filter for ancestors looks them up.
    Problem(UIView& root, bool fitting) : root_(root), fitting_(fitting) {
        std::vector<UIView*> frontier{&root};
        while (!frontier.empty()) {
            UIView* v = frontier.back();
            frontier.pop_back();
            for (auto& c : v->subviews())
                if (constraintDriven(*c)) {
                    index_[c.get()] = static_cast<int>(views_.size());
                    views_.push_back(c);
                    frontier.push_back(c.get());
                }
        }
        auto take = [&](UIView& holder, bool mustTouch) {
            for (auto& c : holder.constraints()) {
                if (mustTouch && !touchesProblem(*c)) continue;
                if (std::find(constraints_.begin(), constraints_.end(), c) == constraints_.end()) constraints_.push_back(c);
            }
        };
        take(root, false);
        for (auto& v : views_) take(*v, false);
        // A constraint between a view in here and one outside is held by an ancestor above the
        // root. Those holders also carry unrelated constraints, so they are filtered.
        for (auto a = root.superview(); a; a = a->superview()) take(*a, true);
    }

    // A fitting problem is never empty: even a root without constrained children has its own size
    // to find.
    bool empty() const { return views_.empty() && !fitting_; }

    // Solves one axis; the per-view values, nullopt when nothing could be solved.
    struct AxisResult {
        std::vector<double> position, size;
        std::map<UIView*, double> content;
        // Meaningful when fitting. Otherwise no row mentions the root's variable and it comes back
        // as 0.
        double rootSize = 0;
    };
    // Rows are gathered from constraints, then intrinsic sizes, then the fitting target, and
    // solved until the required ones agree. `widths` is indexed like views_ and matters for the
    // vertical axis, where wrapping labels need it.
    std::optional<AxisResult> solveAxis(bool h, std::optional<double> target, float targetPriority,
                                        const std::vector<double>* widths) {
        h_ = h;
        // With 3 views, variables 0 to 5 are positions and sizes, 6 is the root, and content sizes
        // are handed out from 7.
        nextVar_ = 2 * static_cast<int>(views_.size()) + 1; // + the fitted root's size
        contentVars_.clear();
        std::vector<Row> rows;
        for (auto& c : constraints_) {
            auto first = c->firstItem();
            if (!first) continue;
            bool firstH = horizontal(c->firstAttribute());
            if (c->secondItem() && horizontal(c->secondAttribute()) != firstH) {
                log::error("UIKit", "constraint " + c->description() + " mixes the horizontal and vertical axes; ignored");
                continue;
            }
            if (firstH != h) continue;
            // The row is first - multiplier * second - constant. For v.width == box.width * 0.33
            // with a fixed box of 300, this leaves v.width - 99 == 0.
            Expr e = attribute(first, c->firstAttribute(), c->secondItem());
            if (auto second = c->secondItem()) e.add(attribute(second, c->secondAttribute(), first), -c->multiplier());
            e.constant -= c->constant();
            // Fixed views on both sides leave a bare number that the solver can't influence. If it
            // were kept and false, a required row would make the whole axis unsolvable.
            if (!e.hasVariables()) continue;
            Row r;
            r.e = e;
            r.rel = c->relation() == NSLayoutRelation::Equal ? Rel::Eq
                    : c->relation() == NSLayoutRelation::GreaterThanOrEqual ? Rel::Ge
                                                                            : Rel::Le;
            r.priority = c->priority();
            r.source = c.get();
            r.order = c->orderInternal;
            rows.push_back(r);
        }
        // Intrinsic sizes: hugging keeps a view from growing, compression from shrinking.
        const int axis = h ? 0 : 1;
        for (size_t k = 0; k < views_.size(); ++k) {
            auto& v = views_[k];
            double intrinsic = 0;
            auto* label = dynamic_cast<UILabel*>(v.get());
            // A wrapping label's height depends on its width, so it is measured at the width just
            // solved. The small minimum keeps that width above zero.
            if (!h && label && widths && label->numberOfLines() != 1 && label->preferredMaxLayoutWidth() <= 0)
                intrinsic = label->intrinsicContentSizeForWidth(std::max(0.001, (*widths)[k])).height;
            else
                intrinsic = h ? v->intrinsicContentSize().width : v->intrinsicContentSize().height;
            // A negative intrinsic size means the view has none on this axis, so neither row is
            // added.
            if (intrinsic < 0) continue;
            // A view with an intrinsic width of 80 gets width - 80 <= 0 and width - 80 >= 0. They
            // can differ in priority, so a view may resist shrinking more strongly than growing.
            Row hug;
            hug.e = Expr::var(sizeVar(int(k))).add(Expr::value(-intrinsic));
            hug.rel = Rel::Le;
            hug.priority = v->contentHuggingPriorityForAxis(UILayoutConstraintAxis(axis));
            Row compress = hug;
            compress.rel = Rel::Ge;
            compress.priority = v->contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis(axis));
            rows.push_back(hug);
            rows.push_back(compress);
        }
        if (fitting_ && target) {
            Row t;
            t.e = Expr::var(rootVar()).add(Expr::value(-*target));
            t.priority = targetPriority;
            rows.push_back(t);
        }
        if (rows.empty()) return std::nullopt;

        // Each failed round makes one required constraint soft, so the rounds end at the latest
        // when none is left to relax.
        for (int attempt = 0;; ++attempt) {
            // Built anew each round, since a row's priority decides which columns it gets.
            Simplex lp(nextVar_, rows);
            if (auto x = lp.solve()) {
                AxisResult r;
                for (size_t k = 0; k < views_.size(); ++k) {
                    r.position.push_back((*x)[size_t(posVar(int(k)))]);
                    r.size.push_back((*x)[size_t(sizeVar(int(k)))]);
                }
                for (auto& [view, var] : contentVars_) r.content[view] = (*x)[size_t(var)];
                r.rootSize = (*x)[size_t(rootVar())];
                return r;
            }
            // Required rows conflict: the newest drops to 999 and the solve runs again.
            Row* newest = nullptr;
            std::string listed;
            for (auto& row : rows)
                if (row.priority >= 1000 && row.source) {
                    listed += "\n  " + row.source->description();
                    if (!newest || row.order > newest->order) newest = &row;
                }
            // Rows without a source, such as intrinsic sizes at priority 1000, can't be relaxed,
            // so there is nothing left to try.
            if (!newest) {
                log::error("UIKit", "required layout sizes can't all hold; the layout is left as it was");
                return std::nullopt;
            }
            log::error("UIKit", "conflicting required constraints:" + listed + "\nbreaking " +
                                    newest->source->description() + " (now at priority 999)");
            // Just the row's copy is changed. The constraint keeps its priority, so the next solve
            // meets the same conflict and logs it again.
            newest->priority = 999;
        }
    }

    const std::vector<std::shared_ptr<UIView>>& views() const { return views_; }

private:
    int posVar(int k) const { return 2 * k; }
    int sizeVar(int k) const { return 2 * k + 1; }
    int rootVar() const { return 2 * static_cast<int>(views_.size()); }
    // Assigned on first use while rows are being built. This must happen before the Simplex is
    // created, because that takes nextVar_ as its variable count.
    int contentVar(UIView* scroll) {
        auto it = contentVars_.find(scroll);
        if (it != contentVars_.end()) return it->second;
        contentVars_[scroll] = nextVar_;
        return nextVar_++;
    }
    bool isVar(const UIView* v) const { return index_.count(v) != 0; }
    // The root isn't indexed, so a constraint that names the root and something outside doesn't
    // count as touching.
    bool touchesProblem(const NSLayoutConstraint& c) const {
        auto a = c.firstItem(), b = c.secondItem();
        return (a && isVar(a.get())) || (b && isVar(b.get()));
    }

    // Where a view's content starts, in the root's coordinates.
    Expr contentOrigin(const UIView* v) {
        if (v == &root_) return Expr::value(0);
        if (isVar(v)) return origin(v);
        return Expr::value(0);
    }
    // A view's origin in the root's coordinates.
    Expr origin(const UIView* v) {
        if (v == &root_) return Expr::value(0);
        if (isVar(v)) {
            // Position variables are relative to the superview, so ancestors are added up to the
            // root. A child at 5 inside a solved view at 10 has its origin at 15.
            Expr e = Expr::var(posVar(index_.at(v)));
            auto parent = v->superview();
            if (parent && parent.get() != &root_) e.add(origin(parent.get()));
            return e;
        }
        // A frame-placed view: its frame up to the nearest solved ancestor, or the root.
        double offset = h_ ? v->frame().minX() : v->frame().minY();
        auto p = v->superview();
        while (p && p.get() != &root_ && !isVar(p.get())) {
            // A child's frame is measured in its superview's bounds space, so the bounds origin is
            // subtracted. A child at 10 in a parent with frame x 20 and bounds x 5 sits at 25.
            offset += (h_ ? p->frame().minX() - p->bounds().minX() : p->frame().minY() - p->bounds().minY());
            p = p->superview();
        }
        if (!p) { // not under the root: its place as the root sees it
            CGRect r = v->convertRectToView(v->bounds(), &root_);
            return Expr::value(h_ ? r.minX() : r.minY());
        }
        Expr e = p.get() == &root_ ? Expr::value(0) : origin(p.get());
        if (p.get() != &root_) offset -= h_ ? p->bounds().minX() : p->bounds().minY();
        return e.add(Expr::value(offset));
    }
    Expr sizeOf(const UIView* v) {
        // Normally the root's size is a given constant; when fitting it is the unknown being
        // solved.
        if (v == &root_)
            return fitting_ ? Expr::var(rootVar()) : Expr::value(h_ ? root_.bounds().width() : root_.bounds().height());
        if (isVar(v)) return Expr::var(sizeVar(index_.at(v)));
        return Expr::value(h_ ? v->bounds().width() : v->bounds().height());
    }
    // An attribute of `v` as `other` sees it (a scroll view's edges are its content to
    // what is inside it).
    Expr attribute(const std::shared_ptr<UIView>& v, NSLayoutAttribute a, const std::shared_ptr<UIView>& other) {
        // A scroll view's edges mean its content just for something inside it. Its width, height
        // and centre keep meaning its frame, so a child can match the visible width while its
        // trailing edge sets the content width.
        const bool contentEdges = isEdge(a) && other && other != v && other->isDescendantOfView(v.get()) &&
                                  dynamic_cast<UIScrollView*>(v.get()) != nullptr;
        Expr o = contentEdges ? contentOrigin(v.get()) : origin(v.get());
        Expr s = contentEdges ? Expr::var(contentVar(v.get())) : sizeOf(v.get());
        if (contentEdges && v.get() == &root_) o = Expr::value(0);
        // Leading equals Left and Trailing equals Right here, whatever the text direction, and
        // Baseline is taken as the bottom edge.
        switch (a) {
        case NSLayoutAttribute::Left:
        case NSLayoutAttribute::Leading:
        case NSLayoutAttribute::Top: return o;
        case NSLayoutAttribute::Right:
        case NSLayoutAttribute::Trailing:
        case NSLayoutAttribute::Bottom:
        case NSLayoutAttribute::Baseline: return o.add(s);
        case NSLayoutAttribute::Width:
        case NSLayoutAttribute::Height: return s;
        case NSLayoutAttribute::CenterX:
        // Origin plus half the size: a view at 10 with size 40 has its centre at 30.
        case NSLayoutAttribute::CenterY: return o.add(s, 0.5);
        case NSLayoutAttribute::NotAnAttribute: break;
        }
        return Expr::value(0);
    }

    UIView& root_;
    bool fitting_;
    bool h_ = true;
    // Shared ownership keeps the views alive while frames are applied, and keeps the raw pointers
    // in index_ valid.
    std::vector<std::shared_ptr<UIView>> views_;
    std::map<const UIView*, int> index_;
    std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
    std::map<UIView*, int> contentVars_;
    int nextVar_ = 0;
};

struct Solution {
    std::vector<CGRect> frames;
    std::map<UIView*, CGSize> contentSizes;
    CGSize rootSize;
};

// Runs both axes and merges them. An axis that couldn't be solved keeps the current frame values,
// so a failure in one direction doesn't discard the other.
std::optional<Solution> solve(Problem& p, bool fitting, CGSize target, float hp, float vp) {
    auto hres = p.solveAxis(true, fitting ? std::optional<double>(target.width) : std::nullopt, hp, nullptr);
    auto widths = hres ? hres->size : std::vector<double>{};
    if (!hres) {
        widths.clear();
        for (auto& v : p.views()) widths.push_back(v->bounds().width());
    }
    auto vres = p.solveAxis(false, fitting ? std::optional<double>(target.height) : std::nullopt, vp, &widths);
    if (!hres && !vres) return std::nullopt;
    Solution s;
    for (size_t k = 0; k < p.views().size(); ++k) {
        const CGRect f = p.views()[k]->frame();
        double x = hres ? hres->position[k] : f.minX(), w = hres ? hres->size[k] : f.width();
        double y = vres ? vres->position[k] : f.minY(), h = vres ? vres->size[k] : f.height();
        s.frames.push_back(CGRect{{x, y}, {w, h}});
    }
    // Snaps values within 1e-6 of a whole number, so 43.99999999 becomes 44 while 0.5 stays.
    // Otherwise solver noise would make unchanged frames compare as different.
    auto round = [](double v) { return std::fabs(v - std::round(v)) < 1e-6 ? std::round(v) : v; };
    for (auto& f : s.frames) f = CGRect{{round(f.minX()), round(f.minY())}, {round(f.width()), round(f.height())}};
    if (hres)
        for (auto& [v, w] : hres->content) s.contentSizes[v].width = round(w);
    if (vres)
        for (auto& [v, h] : vres->content) s.contentSizes[v].height = round(h);
    s.rootSize = CGSize{hres ? round(hres->rootSize) : 0, vres ? round(vres->rootSize) : 0};
    return s;
}

} // namespace

void solveRootedAt(UIView& root) {
    if (constraintDriven(root) && root.superview()) return; // solved with the problem above it
    Problem p(root, false);
    if (p.empty()) return;
    auto s = solve(p, false, CGSize{}, 0, 0);
    if (!s) return;
    for (size_t k = 0; k < p.views().size(); ++k) {
        auto& v = p.views()[k];
        // Frames are compared first, so a pass that changes nothing sets nothing.
        if (v->frame() != s->frames[k]) v->setFrame(s->frames[k]);
    }
    for (auto& [v, size] : s->contentSizes) {
        auto* scroll = dynamic_cast<UIScrollView*>(v);
        if (!scroll) continue;
        CGSize now = scroll->contentSize();
        // An extent of zero or less, including one for an axis without content constraints, keeps
        // the scroll view's present value.
        CGSize want{size.width > 0 ? size.width : now.width, size.height > 0 ? size.height : now.height};
        if (now != want) scroll->setContentSize(want);
    }
}

CGSize fittingSize(UIView& view, CGSize target, float hp, float vp) {
    Problem p(view, true);
    auto s = solve(p, true, target, hp, vp);
    // When neither axis can be solved, the present bounds serve as the answer.
    if (!s) return view.bounds().size;
    return CGSize{std::max(0.0, s->rootSize.width), std::max(0.0, s->rootSize.height)};
}

void constraintsChanged(UIView& holder) {
    holder.setNeedsLayout();
    // Climbs to the nearest frame-placed ancestor, or to the top. That view roots the problem, and
    // solveRootedAt returns at once for constraint-driven views below it, so marking the holder
    // alone wouldn't be enough.
    UIView* v = &holder;
    while (constraintDriven(*v) && v->superview()) v = v->superview().get();
    v->setNeedsLayout();
}

bool constraintTouchesSubtree(const NSLayoutConstraint& c, const UIView& root) {
    auto a = c.firstItem(), b = c.secondItem();
    return (a && a->isDescendantOfView(&root)) || (b && b->isDescendantOfView(&root));
}

} // namespace platform::ui::layout
