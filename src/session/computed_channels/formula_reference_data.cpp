/*
 * Holds the bilingual help on the formula language as constant tables and filters it by a typed
 * search. The entry arrays feed kSections, which formula_reference_sections hands out as a view. A
 * search takes two steps: reference_match_query normalises the typed text once, then
 * reference_entry_matches tests entries against that result. Nothing here evaluates a formula, so
 * a change in the language has to be carried into these texts by hand.
 */
#include "session/computed_channels/formula_reference_data.h"

#include <array>

#include "base/unicode.h"

namespace vexo {

namespace {

using Entry = FormulaReferenceEntry;

// An entry gives the syntax, the French text, the English text and an example, in that order. The
// syntax has no second version, so its words serve both languages. The array length is deduced
// from the list, so adding an entry needs no count.
constexpr std::array kChannelEntries = {
    Entry{"nom_canal", "Nom exact du canal (insensible à la casse).",
          "Exact channel name (case-insensitive).", "acc_x * 2"},
    Entry{"[nom avec espaces]",
          "Entre crochets si le nom contient des espaces ou des symboles (fréquent en PDS).",
          "In brackets if the name has spaces or symbols (common in PDS).", "[Speed FL] * 3.6"},
};

constexpr std::array kConstantEntries = {
    Entry{"pi", "π ≈ 3,14159265.", "π ≈ 3.14159265.", "sin(pi / 2)"},
    Entry{"e", "Base du logarithme népérien ≈ 2,71828.", "Base of the natural logarithm ≈ 2.71828.",
          "ln(e)"},
    Entry{"g", "Accélération de la pesanteur, 9,80665 m/s².", "Standard gravity, 9.80665 m/s².",
          "acc_x * g"},
    Entry{"time (ou t)",
          "Temps courant, en secondes (base de temps du canal maître de la formule).",
          "Current time, in seconds (formula's master channel time base).", "sin(2 * pi * time)"},
};

// Associativity changes the result: 2^3^2 read from the right is 2^9 = 512, while from the left it
// would be 8^2 = 64.
constexpr std::array kOperatorEntries = {
    Entry{"+  -  *  /  %", "Addition, soustraction, multiplication, division, modulo.",
          "Addition, subtraction, multiplication, division, modulo.", "acc_x * 2 + 1"},
    Entry{"^", "Puissance, associative à droite (2^3^2 = 2^9).",
          "Power, right-associative (2^3^2 = 2^9).", "v ^ 2"},
    Entry{"- x", "Négation unaire.", "Unary negation.", "-acc_x"},
    Entry{"<  <=  >  >=  ==  !=", "Comparaisons : renvoient 1 (vrai) ou 0 (faux).",
          "Comparisons: return 1 (true) or 0 (false).", "gps_speed_kmh > 100"},
    Entry{"&&  ||  !", "ET, OU, NON logiques (0 = faux, tout le reste = vrai).",
          "Logical AND, OR, NOT (0 = false, anything else = true).", "gps_valid && (gps_hdop < 2)"},
};

constexpr std::array kMathEntries = {
    Entry{"abs(x)", "Valeur absolue.", "Absolute value.", "abs(acc_y)"},
    Entry{"sqrt(x)", "Racine carrée.", "Square root.", "sqrt(acc_x^2 + acc_y^2)"},
    Entry{"exp(x)", "Exponentielle, eˣ.", "Exponential, eˣ.", "exp(-time / 5)"},
    Entry{"ln(x)", "Logarithme népérien.", "Natural logarithm.", "ln(rpm)"},
    Entry{"log10(x) / log(x)", "Logarithme décimal (les deux noms sont équivalents).",
          "Base-10 logarithm (both names are equivalent).", "log10(power_w)"},
    Entry{"pow(a, b)", "a élevé à la puissance b (équivalent à a^b).",
          "a raised to the power b (equivalent to a^b).", "pow(v, 2)"},
    Entry{"min(a, b) / max(a, b)", "Minimum / maximum des deux valeurs.",
          "Minimum / maximum of the two values.", "min(gps_speed_kmh, 200)"},
    Entry{"floor(x) / ceil(x) / round(x)", "Arrondi vers le bas / vers le haut / au plus proche.",
          "Round down / up / to nearest.", "round(rpm / 100) * 100"},
    Entry{"sign(x)", "Signe : -1, 0 ou 1.", "Sign: -1, 0, or 1.", "sign(acc_lat)"},
};

// Angles are in radians, so the examples use rad() on the way in and deg() on the way out. The
// quadrant matters: atan2(1, -1) is 135 degrees, where atan(1 / -1) is -45.
constexpr std::array kTrigEntries = {
    Entry{"sin(x) / cos(x) / tan(x)", "Sinus, cosinus, tangente — angle x en radians.",
          "Sine, cosine, tangent — angle x in radians.", "sin(rad(fused_yaw))"},
    Entry{"asin(x) / acos(x) / atan(x)",
          "Fonctions trigonométriques inverses, résultat en radians.",
          "Inverse trigonometric functions, result in radians.", "deg(atan(acc_y / acc_z))"},
    Entry{"atan2(y, x)", "Angle (radians) du point (x, y), tient compte du quadrant.",
          "Angle (radians) of the point (x, y), quadrant-aware.", "deg(atan2(acc_y, acc_x))"},
    Entry{"deg(x) / rad(x)", "Conversion radians → degrés / degrés → radians.",
          "Conversion radians → degrees / degrees → radians.", "deg(fused_roll_rad)"},
};

// Dividing km/h by 3.6 gives m/s first: a steady gain of 36 km/h in 2 s is 10 m/s in 2 s, so deriv
// gives 5 m/s². For the centred average, a dt of 0.2 s covers 0.1 s on either side of the sample.
constexpr std::array kSignalEntries = {
    Entry{"deriv(x)", "Dérivée par rapport au temps (différence centrée), en unités/s.",
          "Time derivative (centered difference), in units/s.", "deriv(gps_speed_kmh / 3.6)"},
    Entry{"integ(x)", "Intégrale cumulée depuis le début de la capture (méthode des trapèzes).",
          "Cumulative integral from the start of the capture (trapezoidal method).",
          "integ(fused_speed / 3.6)"},
    Entry{"lag(x, dt) / lead(x, dt)",
          "Valeur de x il y a dt secondes / dans dt secondes (interpolée). Sert à recaler un "
          "capteur en retard ou à comparer à soi-même. Hors de la capture, la valeur est "
          "inconnue (NaN).",
          "Value of x dt seconds ago / dt seconds ahead (interpolated). Useful to realign a "
          "lagging sensor or compare a signal to itself. Outside the capture the value is "
          "unknown (NaN).",
          "gps_speed_kmh - lag(gps_speed_kmh, 0.5)"},
    Entry{"mavg(x, dt)", "Moyenne glissante centrée sur dt secondes (lissage du bruit).",
          "Centred moving average over dt seconds (noise smoothing).", "mavg(acc_y, 0.2)"},
    Entry{"lp(x, fc) / hp(x, fc)",
          "Passe-bas / passe-haut du premier ordre à la fréquence de coupure fc (Hz). Le "
          "passe-haut isole les variations rapides (vibrations).",
          "First-order low-pass / high-pass at cutoff frequency fc (Hz). The high-pass isolates "
          "fast variations (vibration).",
          "hp(acc_z, 5)"},
};

// The last example counts in standard deviations: with a mean of 1.0 and a deviation of 0.1, a
// sample of 1.2 becomes 2.
constexpr std::array kAggregateEntries = {
    Entry{"chavg(x)", "Moyenne de x sur toute la capture (valeur constante, pas une série).",
          "Mean of x over the whole capture (constant value, not a series).",
          "acc_z - chavg(acc_z)"},
    Entry{"chmin(x) / chmax(x)", "Minimum / maximum de x sur toute la capture.",
          "Minimum / maximum of x over the whole capture.", "gps_alt - chmin(gps_alt)"},
    Entry{"chstd(x)", "Écart-type de x sur toute la capture (dispersion).",
          "Standard deviation of x over the whole capture (spread).",
          "(acc_z - chavg(acc_z)) / chstd(acc_z)"},
};

// In the first example 0/0 is a way to write NaN, so samples without a valid fix become unknown
// rather than zero.
constexpr std::array kConditionalEntries = {
    Entry{"if(condition, alors, sinon)",
          "Vaut « alors » si condition ≠ 0 (et non NaN), sinon « sinon ».",
          "Evaluates to “then” if condition ≠ 0 (and not NaN), else “else”.",
          "if(gps_valid > 0, gps_alt, 0/0)"},
    Entry{"clamp(x, bas, haut)", "Borne x entre bas et haut (écrête les pointes de capteur).",
          "Clamps x between low and high (clips sensor spikes).", "clamp(gps_speed_kmh, 0, 320)"},
};

// The syntax field holds a whole formula here, not a signature, so a search also finds a recipe by
// a channel it uses, such as gps_alt.
constexpr std::array kRecipeEntries = {
    Entry{"sqrt(acc_x^2 + acc_y^2)", "Accélération résultante dans le plan horizontal.",
          "Resultant acceleration in the horizontal plane.", ""},
    Entry{"deriv(gps_speed_kmh / 3.6)",
          "Accélération longitudinale, dérivée de la vitesse GPS (m/s²).",
          "Longitudinal acceleration, from the GPS speed derivative (m/s²).", ""},
    Entry{"integ(fused_speed / 3.6)", "Distance parcourue (m) : intégrale de la vitesse fusionnée.",
          "Distance traveled (m): integral of the fused speed.", ""},
    Entry{"if(gps_valid > 0, gps_alt, 0/0)",
          "Masque (NaN) l'altitude GPS quand le fix est invalide.",
          "Blanks out (NaN) the GPS altitude when the fix is invalid.", ""},
    Entry{"acc_z - chavg(acc_z)", "Retire l'offset moyen (biais) d'un canal.",
          "Removes a channel's mean offset (bias).", ""},
};

// The count is written out because the inner braces name no type to deduce it from. A tenth
// section with the 9 left as it is does not compile, while a count set too high adds blank
// sections at the end. Callers receive the sections in this order.
constexpr std::array<FormulaReferenceSection, 9> kSections = {{
    {"Référencer un canal", "Referencing a channel", kChannelEntries},
    {"Constantes", "Constants", kConstantEntries},
    {"Opérateurs", "Operators", kOperatorEntries},
    {"Fonctions mathématiques", "Math functions", kMathEntries},
    {"Trigonométrie", "Trigonometry", kTrigEntries},
    {"Signal", "Signal", kSignalEntries},
    {"Agrégats sur la série", "Series aggregates", kAggregateEntries},
    {"Conditionnelle", "Conditional", kConditionalEntries},
    {"Exemples utiles", "Useful recipes", kRecipeEntries},
}};

// The text is lowered here but the query is not: one that still holds a capital letter finds
// nothing.
bool holds(std::string_view text, std::string_view lower_query) {
  return unicode::to_lower(text).find(lower_query) != std::string::npos;
}

}  // namespace

// The span points at constants that last as long as the program, so a caller may keep it.
std::span<const FormulaReferenceSection> formula_reference_sections() {
  return kSections;
}

// Meant to run once per typed text, before the matching: "  SQRT " becomes "sqrt". Blanks alone
// become an empty query, which matches every entry.
std::string reference_match_query(std::string_view query) {
  return unicode::to_lower(unicode::trim(query));
}

bool reference_entry_matches(const FormulaReferenceEntry& entry, std::string_view query) {
  // Both languages are searched whichever one is displayed, so "gravity" and "pesanteur" both find
  // the entry for g. The examples are not searched: "fused_yaw" finds nothing.
  return query.empty() || holds(entry.syntax, query) || holds(entry.description_fr, query) ||
         holds(entry.description_en, query);
}

}  // namespace vexo
