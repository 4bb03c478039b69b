// The Wimpy Red propellant document the templates are built with, as Ombrant
// published it.
#include "library/templates.hpp"

namespace ketterly {

// wimpy_red parses this text again on every call, so an edit here reaches each template except the
// double taper, which swaps in its own propellant. WimpyRedReadsFromItsDocument pins the name, id,
// revision, cstar and the tab's a, along with the number of tabs, tests, laws, ingredients and
// properties; changing one of those means changing the test too. A text the parser refuses does
// not stop the program: wimpy_red then answers with a propellant that has little more than a name
// and a note.
std::string_view wimpy_red_document() {
    // The json delimiter lets the text hold quotes and parentheses freely; only a closing
    // parenthesis followed by json and a quote ends it. Backslashes are not escapes here, so the
    // \n in the notes reaches the JSON parser as two characters and becomes a line break there.
    // Several figures depend on each other and must move together. The tab and the burn rate law
    // state one curve in different units: at 4136854.3759008 Pa the law gives 3.25416 *
    // 4.136854^0.34632, about 5.321 mm/s, which agrees with the second test. The ingredient
    // percentages add up to 100.
    static constexpr std::string_view text = R"json({
  "format": "brennock.propellant",
  "version": 3,
  "generator": "Ombrant 0.66.0",
  "eb_schema": "brennock.eb/2",
  "propellant": {
    "name": "Wimpy Red",
    "density": 1729.3886104287358,
    "tabs": [
      {
        "a": 0.000027197014582758677,
        "n": 0.3463197003371849,
        "min_pressure": 2757902.9172672,
        "max_pressure": 6894757.293168
      }
    ],
    "gamma": 1.2250299568095382,
    "molar_mass": 25.240763671925347,
    "chamber_t": 2606.949502329888,
    "cstar": 1416.4729801312606,
    "cstar_efficiency": 1.0,
    "tests": [
      {
        "pressure": 2757902.9172672,
        "rate": 0.00462378640776699
      },
      {
        "pressure": 4136854.3759008,
        "rate": 0.00532122905027933
      },
      {
        "pressure": 5515805.8345344,
        "rate": 0.005879629629629628
      },
      {
        "pressure": 6894757.293168,
        "rate": 0.00635
      }
    ],
    "notes": "Processing: 1) The mixed propellant is a thick dough: hand-pack it into the casting tube, do not try to pour it. 2) Pre-wet the liner with raw binder so the propellant bonds to it; gaps between grain and liner add burning surface and raise Kn. 3) Keep cores at least about 1.5 inches across to hold Kn, pressure and erosive burning down.\nComposition: 66% Ammonium perchlorate (AP), 15% Strontium nitrate, 2% Aluminum (pure crystaline), 0.1% Iron oxide, 16.9% R45 HTPB (UTC)",
    "source": "Ombrant 0.66.0",
    "id": "bkp_d0699d71df579c4f8b51d9eb",
    "revision": 8,
    "gas": {
      "chamber": {
        "condensed_mass_fraction": 0.03712714461155864,
        "conductivity": 0.2666649884095868,
        "cp": 1783.7999846445834,
        "gas_molar_mass": 24.529469065584323,
        "prandtl": 0.5811718828593128,
        "viscosity": 0.0000868809254068557
      },
      "throat": {
        "condensed_mass_fraction": 0.037630832205776565,
        "conductivity": 0.2440798257627131,
        "cp": 1758.9215236666694,
        "gas_molar_mass": 24.54142055762341,
        "prandtl": 0.5836856358119916,
        "viscosity": 0.00008099615950585629
      },
      "exit": {
        "condensed_mass_fraction": 0.15019292417930274,
        "conductivity": 0.15161787034075583,
        "cp": 1747.1837152243736,
        "gas_molar_mass": 22.085156569574504,
        "prandtl": 0.5953285828300773,
        "viscosity": 0.00005166168336801665
      }
    },
    "composition": {
      "basis": "mass_percent",
      "ingredients": [
        {
          "name": "AMMONIUM PERCHLORATE (AP)",
          "custom": false,
          "percent": 66.0,
          "role": "oxidizer",
          "omb_id": 137,
          "grades": [
            {
              "percent": 83.3,
              "label": "200 micron",
              "microns": 200,
              "size_basis": "user"
            },
            {
              "percent": 16.7,
              "label": "400 micron",
              "microns": 400,
              "size_basis": "user"
            }
          ],
          "grades_complete": true
        },
        {
          "name": "STRONTIUM NITRATE",
          "custom": false,
          "percent": 15.0,
          "role": "oxidizer",
          "grades": [
            {
              "percent": 100.0,
              "label": "90 micron",
              "microns": 90,
              "size_basis": "user"
            }
          ],
          "grades_complete": true
        },
        {
          "name": "ALUMINUM (PURE CRYSTALINE)",
          "custom": false,
          "percent": 2.0,
          "role": "metal",
          "omb_id": 63,
          "grades": [
            {
              "percent": 100.0,
              "label": "Sperical",
              "microns": 325,
              "size_basis": "user"
            }
          ],
          "grades_complete": true
        },
        {
          "name": "IRON OXIDE",
          "custom": false,
          "percent": 0.1,
          "role": "additive",
          "omb_id": 541
        },
        {
          "name": "R45 HTPB (UTC)",
          "custom": false,
          "percent": 16.9,
          "role": "binder",
          "omb_id": 845
        }
      ],
      "binder": {
        "ingredient": "R45 HTPB (UTC)",
        "confirmed": true
      },
      "bonding_agent": {
        "status": "none"
      }
    },
    "provenance": {
      "burn_law": "measured",
      "composition": "user",
      "floor": "estimated",
      "gas": "calculated_with_estimates",
      "ingredient_data": "library",
      "thermochemistry": "calculated"
    },
    "properties": {
      "T_surface": {
        "value": 950.0,
        "unit": "K",
        "provenance": "estimated",
        "source": {
          "kind": "calculation",
          "ref": "AP composite class default from the shared field registry"
        },
        "updated": "2026-10-19T16:01:46.658Z"
      },
      "c_solid": {
        "value": 1083.7504596182089,
        "unit": "J/(kg K)",
        "provenance": "estimated",
        "source": {
          "kind": "calculation",
          "ref": "Mass-weighted ingredient specific heats at 298.15 K (NASA CEA condensed-phase data)",
          "note": "Covers 68.1% of the mix by mass. No value for: Strontium nitrate, R45 HTPB (UTC)."
        },
        "updated": "2026-10-19T16:01:48.419Z",
        "estimate": {
          "at_temperature_K": 298.15,
          "every_ingredient_cited": false,
          "ingredients_without_a_value": [
            "Strontium nitrate",
            "R45 HTPB (UTC)"
          ],
          "mass_coverage": 0.681,
          "method": "ingredient_cp_mass_weighted"
        }
      }
    },
    "burn_rate_laws": [
      {
        "label": "Fitted from the firings on this page",
        "active": true,
        "a_mm_s": 3.2541640011637174,
        "n": 0.3463197003371849,
        "p_ref_Pa": 1000000.0,
        "valid_Pa": [
          2757902.9172672,
          6894757.293168
        ],
        "provenance": "fitted",
        "r2": 0.999999036692516,
        "source": {
          "kind": "test",
          "ref": "Burn Rate page"
        },
        "tests": []
      }
    ]
  }
})json";
    // The view points into a literal with static storage, so it stays valid for the whole run and
    // callers may keep it without copying the text. It starts at the opening brace and ends at the
    // closing one, with no line break on either side. The tab covers 2757902.9 to 6894757.3 Pa,
    // which is 400 to 1000 psi. The templates lean on that range: the 600 psi sizing target lies
    // inside it, and the common pressure limit of 1000 psi is its upper end.
    return text;
}

}  // namespace ketterly
