// The pages of the Erosive Burning guide, Ketterly's chapter, as Markdown
// by page id. The drawer (eb-guide.js) takes its tabs' sections from these
// pages by their headings, so a heading renamed here is a tab emptied there.

export const EB_HELP = {
  'README': `# Erosive Burning Guide — Ketterly's chapter

> Every erosive method here is research: none has had its citation checked against its source paper, and no prediction replaces a static test. Treat a prediction as an engineering estimate and confirm it on the stand.

This is Ketterly's chapter of the Erosive Burning guide that Ketterly, Ombrant and Tamsel share. Ombrant keeps the propellant and the numbers each method needs; Tamsel records the firings; Ketterly predicts how the motor on screen burns when the flow down the core speeds up the burn rate, and fits the methods' constants to your firings.

Start with the walkthrough, [From test stand to prediction](from-test-stand-to-prediction.md). The method pages: [M-SRV, the control](eb-method-srv.md), [M-LR, Lenoir–Robillard](eb-method-lr.md), [M-MP, Mukunda–Paul](eb-method-mp.md), [M-MA, Ma et al.](eb-method-ma.md), [M-TL, threshold-linear](eb-method-tl.md) and [M-KG, King](eb-method-kg.md), which is listed but not computed. The constants of every method are on [Model constants](fields/model-constants.md); the quantities worked out while predicting are on [Computed at prediction](fields/computed-at-prediction.md).

## The methods Ketterly can compute

| Method | Threshold | Needs beyond the burn law | Calibration |
|---|---|---|---|
| M-SRV, Saint-Robert/Vieille | none: no erosion at all | nothing | none; it is the control |
| M-LR, Lenoir–Robillard | none: some erosion at any flux | gas cp, viscosity, Prandtl number, flame, surface and grain temperatures, solid specific heat | beta has a published default; alpha is computed or fitted |
| M-MP, Mukunda–Paul | yes, g_th = 35 | gas viscosity | none: one published curve for every propellant |
| M-MA, Ma et al. (2020) | none | as M-LR, and surface roughness | none, but very sensitive to roughness |
| M-TL, threshold-linear | yes, fitted | nothing | G_th and k_G come only from your firings |

M-KG (King) is in the list so that its requirements and its unverified state are visible. Ketterly computes nothing for it.

## Glossary

- **Erosive burning**: a burn rate above the propellant's own, caused by the gas flowing along the burning surface. It is worst near the nozzle, early in the burn, in a narrow core.
- **Erosive ratio ε**: the local burn rate over the propellant's own rate at the same pressure, r/r0. 1 means no erosion.
- **Port mass flux G**: the mass of gas passing through the port per second per unit of port area, in {kg/(m²·s)}. Ketterly cautions above {700 kg/(m²·s)|2}{si:, about 1.0 lb/(in²·s)}.
- **Hydraulic diameter D_h**: four times the port area over its wetted perimeter; the core diameter for a round core.
- **Burn law**: r0 = a (P/p_ref)^n, the propellant's own rate, fitted from firings that did not burn erosively.
- **Threshold**: a flux (M-TL) or a non-dimensional flux (M-MP) below which a method predicts exactly no erosion.
- **Provenance**: where a value came from: measured, fitted, computed, literature, estimated, synthetic or fictitious.
- **Override**: a value entered in Ketterly for one design, saved with it and marked as not in Ombrant.

## Safety

- Erosive burning raises the pressure peak early in the burn. A motor that is safe by the standard simulation can exceed its case rating with erosion: check the case against the higher of the two peaks.
- A prediction with a method whose constants were not fitted to your propellant is a published average, not a description of your propellant.
- Fire reference motors and new designs behind a barricade, from a safe distance, under your rocketry organisation's safety code and with its approval.
- Treat a surprising answer as a reason to test, never as a reason to build.
`,
  'from-test-stand-to-prediction': `# From test stand to prediction

> Every method in this walkthrough is research only. A prediction is an estimate to plan tests by; the static test decides.

## The short version

1. Fire low-flux motors and fit the burn law, a and n, from them.
2. Give the propellant in Ombrant every value the chosen method needs.
3. Predict in Ketterly, and compare the methods.
4. When a correlation is not enough, fire high-flux motors and fit the method's constants.
5. Predict again with the fitted constants, and compare with the firings.

Which program does what: **Tamsel** records and reduces the firings, **Ombrant** keeps the propellant and accepts or declines every value offered to it, **Ketterly** plans the test motors, predicts and fits.

## 1. Fit the burn law from low-flux firings — Tamsel, then Ombrant

Every erosive ratio is r/r0, so the burn law is the denominator of the whole exercise. Fit a and n only from firings that did not burn erosively: a law fitted from an erosive firing already contains part of the effect that an erosive method is then asked to add on top, and the prediction counts it twice.

Ketterly sizes the base-rate reference motor, REF-BATES-50: two BATES grains of {len 0.05 -1} with a wide {len 0.03 -1} core, fired on three throats that span the operating pressure range. Its port-to-throat ratio is at least 4 at every nozzle and its aft mass flux stays below {flux 700}, so none of the methods predicts more than a percent or two of erosion. Record each firing's head-end pressure in Tamsel, reduce the burn rate against pressure, and publish the fitted law with its valid pressure range in Ombrant.

![REF-BATES-50, the base-rate reference motor, in section.](figures/F2-ref-bates-50.svg)

## 2. Give the propellant what the method needs — Ombrant

The Checklist tab of this drawer lists every input the selected method needs, whether this propellant has it, and where it came from. Enter what is missing in Ombrant, on its Erosive Burning page, then publish the propellant again; Ketterly notices the new revision and offers to update the design. A value you cannot wait for can be entered in Ketterly for this design alone: it is saved with the prediction and marked as not in Ombrant until you push it there.

Gas properties (cp, viscosity, Prandtl number, flame temperature) come best from Ombrant's thermochemistry. Surface temperature and solid specific heat are usually literature values for the propellant class; say so in their provenance.

## 3. Predict — Ketterly

On the Burn page, under Erosive burning, pick a method and press Predict. The prediction burns every station along the core at its own rate and lets the chamber pressure follow; the standard simulation stays as it was and is drawn beside it. Read the peak erosive ratio, where and when it happens, and the peak pressure against the baseline's.

![Mass flux and every method's erosive ratio along REF-EB-50-HI at ignition.](figures/F7-flux-and-eps-along-the-port.svg)

Run more than one method. Where they agree, the answer is fairly robust; where they disagree, that disagreement is the size of what you do not know, and the reason to go to step 4.

## 4. Fit erosive parameters, if a correlation is not enough — Tamsel, then Ketterly, then Ombrant

Fire the erosive reference motors: REF-EB-50-HI, three grains with a narrow {len 0.0145} core and pressure taps at both ends, and REF-EB-50-MID with a wider core of {len 0.0185}. At the same pressure the narrow core gives a high aft mass flux, which is where the methods disagree most and so where one firing tells you most. A calibration needs at least two erosive firings at different mass fluxes from the same batch: one firing fixes a point, two fix a slope.

![REF-EB-50-HI, the high-flux erosive reference motor, with its two taps and the mass flux rising along the port.](figures/F3-ref-eb-50-hi.svg)

Record both taps at 1,000 samples per second or faster in Tamsel: the erosive part of the trace is the first fraction of a second. In Ketterly, with the motor that was fired on screen, press Calibrate from tests… on the Burn page, check the fit's residual and its valid range, then send the fitted values to Ombrant, where you accept them into the propellant. Some of what a high-flux firing shows has no field yet: see [What you cannot yet record](#what-you-cannot-yet-record).

## 5. Predict again, and compare

With the fitted constants in the propellant, predict the flight design again. Compare the prediction with a firing it was not fitted to: a validation is only a validation when the firing was kept out of the fit. Stay inside the mass flux and pressure range the fit covers; outside it the prediction is extrapolation, and Ketterly says so.

## What is not modelled

- Erosion changes the burn rate only: the flow's effect on the igniter transient, on nozzle erosion and on slag is not modelled.
- Pressure is the chamber pressure at each moment; the drop along the port that drives the flow is not fed back into the burn rate at each station.
- Grain deformation under the pressure load, and cracks that open new surface, are not modelled.
- The temperature sensitivity of the burn law is not applied: the grain temperature enters only the methods that read it.

## What you cannot yet record

Some evidence has no field in the shared records yet: the pressure difference between the head and aft taps as a measured quantity of its own, the surface roughness of a fired grain, and photographs or sections of recovered grains. Keep them in the firing's notes in Tamsel, so they are not lost before there is a place for them.

## When the three apps disagree

- **Ombrant and Ketterly show different values**: Ketterly holds a copy of the propellant in the design. Publish the propellant again in Ombrant, then accept the update Ketterly offers.
- **Tamsel's measured peak and Ketterly's prediction differ**: check first that the prediction used the motor that was fired, the grain temperature at firing and the propellant revision of the batch; then read the method's Troubleshooting.
- **A value entered in Ketterly is not in Ombrant**: overrides stay with the design until the propellant carries them. Push them to Ombrant, or enter them there.
`,
  'eb-method-srv': `# M-SRV — Saint-Robert/Vieille (no erosive model)

The propellant's own burn law, r0 = a (P/p_ref)^n, with no erosive term. It is the control: choosing it predicts no erosion anywhere, which is what Ketterly's standard simulation has always done.

## What it models

Nothing but the burn law: ε = 1 at every station and every moment. A prediction with M-SRV reproduces the standard simulation through the erosive prediction's own machinery, so any difference between the two is a fault in that machinery, not physics.

## When to use it

- As the baseline that every erosive method is compared against.
- To check that a propellant and a design run through the erosive prediction at all before picking a method that needs more inputs.
- It is never the answer to whether a motor burns erosively: it cannot say yes.

## Required inputs

- The burn law: a ({mm/s} at the reference pressure), n and p_ref. Not to be estimated: fit it from firings.
- The propellant density as cast, ρp ({kg/m³}). Not to be estimated: weigh and measure a grain.
- The characteristic velocity c* ({m/s}). Not to be estimated: take it from firings or from Ombrant's thermochemistry with its efficiency.

The law is valid over the pressure range its fit covers, which the propellant carries; the law itself establishes no range.

## Citation

The classical pressure-exponent burn law of Saint-Robert and Vieille, which has no single source; any solid-rocket propulsion textbook gives it, for example Sutton and Biblarz, Rocket Propulsion Elements, chapter on solid propellant burning rate.
`,
  'eb-method-lr': `# M-LR — Lenoir–Robillard

> Research only. This method's citation has not been checked against its source paper: the form and the constant 53 are as secondary sources report them.

## What it models

The burn rate is the propellant's own rate plus a convective heat-transfer term driven by the core flow, weakened by a blocking factor as the surface blows gas into the flow:

\`\`\`
r = r0 + α · G^0.8 · D_h^-0.2 · exp(-β · ρp · r / G)
α = 0.0288 · cp · μ^0.2 · Pr^(-2/3) · (T_f - T_s) / (ρp · c_s · (T_s - T_i))
\`\`\`

The rate stands on both sides, so Ketterly solves for it by Newton's method, starting from r0. It has no threshold: it predicts a little erosion at any mass flux above zero.

## When to use it, and when not

- Use it for AP composites, where it was developed, and when you will run erosive tests to fit α and β.
- Use it to see the shape of the effect along the port; the shape is more robust than the level.
- Do not rely on it uncalibrated for another propellant class, or to decide whether a motor burns erosively at all: having no threshold, it always says a little.

## Required inputs

The burn law (a, n, p_ref), ρp and c*, as every method; then gas cp, gas viscosity μ (estimable from Ombrant's mixture rule), Prandtl number (estimable by Eucken's rule), flame temperature T_f, surface temperature T_s (a literature value for the class), the grain temperature at firing T_i ({298.15 K} for a grain at room temperature) and the solid's specific heat c_s. With alpha_mode set to specified, a fitted α replaces the seven property inputs.

## Parameters

| Parameter | Default | Note |
|---|---|---|
| β | 53 (literature) | the blocking constant; Ketterly's plausibility band is 20 to 200 |
| alpha_mode | computed | computed from the properties, or specified |
| α | none | fitted; required only when alpha_mode is specified |

## Worked example

With cp {2,000 J/(kg·K)}, μ {8e-5 Pa·s}, Pr 0.7, T_f {2,800 K}, T_s {800 K}, T_i {298.15 K}, c_s {1,300 J/(kg·K)} and ρp {1,700 kg/m³}, α ≈ 1.99697e-5{imperial: (in SI units, the units the formula above is written in)}. At G = {1,000 kg/(m²·s)}, D_h = {0.03 m}, r0 = {8 mm/s} and β = 53 the solve settles in five steps at r ≈ {11.567 mm/s}: ε ≈ 1.4459.

## Do not fit a and n through an erosive firing

If the burn law came from a motor whose core ran at high mass flux, it already contains erosion. M-LR then adds its term on top of a rate that is already too high, and the prediction counts the effect twice. Fit a and n from low-flux firings such as REF-BATES-50, and fit α and β from the high-flux ones.

## Limitations

- No range has been read from the paper, so none is published.
- The constants are fitted to firing data and do not transfer reliably between propellants or motors.
- The result depends on T_s through (T_f - T_s)/(T_s - T_i): {100 K|diff} more surface temperature lowers ε - 1 by about 13% for a typical composite.

## Citation

J. M. Lenoir and G. Robillard, "A mathematical method to predict the effects of erosive burning in solid-propellant rockets", Sixth Symposium (International) on Combustion, 1957. Not yet compared with the paper itself.

## Reading the results

ε rises from the head end to the nozzle end with the mass flux, and falls through the burn as the port opens. A peak ε of 1.05 or less is a small effect; 1.2 or more early in the burn changes the pressure peak and the case check.

## Why the methods disagree

M-LR has no threshold and computes its coefficient from properties that carry their own uncertainty, so it is usually above M-MP at low flux and can be below or above it at high flux. M-MA works from a heat-transfer balance with the same properties and reacts much more to roughness. The spread between them is the uncertainty you carry until you fit one to firings.

## Troubleshooting

- **Missing inputs**: the seven properties are needed in the computed mode; the Checklist tab names the missing ones.
- **"the surface temperature must be above the initial grain temperature"**: T_s or T_i is wrong, often a Celsius value entered as kelvin.
- **ε far above 2**: check μ and cp units, and that D_h is the hydraulic diameter in metres.
- **Did not settle**: report it with the design; it means the property set is far outside anything physical.
`,
  'eb-method-kg': `# M-KG — King (1979, 1981) — provisional, not verified

> Ketterly computes nothing for this method. Nobody has read King's papers, so there are no equations to compute; the requirement list below is a provisional reading.

## Why it is here but does not run

King's model is often named when erosive burning of AP composites is discussed. It is listed so that what it would need, and the fact that nobody has verified it, are visible. Pressing Predict with it does nothing: Ketterly answers that the method is provisional and names the methods to use instead.

## What it models, as far as is known without the papers

It predicts erosive burning of AP composite propellants from the burn law without crossflow, the composition and the oxidizer particle size, through the bending of the diffusion flames above the oxidizer particles by the crossflow. King's 1975 modification of Lenoir–Robillard is a different model, and would be listed as a method of its own.

## Provisional required inputs

The burn law, ρp and c*; then the oxidizer particle size (mass-median), flame temperature, gas cp, viscosity, Prandtl number, molar mass and ratio of specific heats, the surface temperature and the solid's specific heat. This is a reading of what such a model needs, not of what King's model does.

## Validity

AP composites only: the model works from oxidizer particle size and flame geometry, which a KN-sugar propellant does not present in the same way. No range, no constants and no reference values, because nobody has read either paper.

## Parameters

None are defined until the papers are read.

## Worked example

There is none: a worked example needs the model's equations.

## What to use instead

Mukunda–Paul for a start with no calibration, Ma (2020) for a model from physics, or Lenoir–Robillard if you will run erosive tests.

## Citation

King's 1979 journal paper on the erosive burning of composite propellants, and his 1981 paper in the Eighteenth Symposium (International) on Combustion. NOT READ: neither has been compared with anything here.

## Troubleshooting

- **Predict is disabled**: that is expected with this method. Choose another.
- **The checklist shows everything met**: having every input does not make the method computable.
`,
  'eb-method-mp': `# M-MP — Mukunda–Paul

> Research only. This method's citation has not been checked against its source paper: the constants are as secondary sources report them.

## What it models

A generalized correlation that puts erosive-burning data from many propellants on one curve. The port mass flux is scaled by the propellant's own mass burning flux and corrected by the Reynolds number of the blowing surface:

\`\`\`
g0 = G / (ρp · r0)        Re0 = ρp · r0 · D_h / μ
g  = g0 · (Re0 / 1000)^-0.125
ε  = 1 + 0.023 · (g^0.8 - g_th^0.8)   when g > g_th = 35
ε  = 1                                otherwise
\`\`\`

Below its threshold it returns exactly 1.

## When to use it, and when not

- Use it as the first prediction for a new propellant: it needs only the gas viscosity beyond the burn law, and no calibration.
- Use its threshold to see whether a design is near erosive conditions at all.
- Do not read it as a description of your propellant: it describes the population of propellants it was fitted to. Check that your propellant and flow fall inside that data.

## Required inputs

The burn law (a, n, p_ref), ρp and c*, as every method; then the gas viscosity μ, estimable from Ombrant's mixture rule or, failing that, μ ≈ 1.184e-7 · M^0.5 · T_f^0.6.

## Parameters

| Constant | Value | Note |
|---|---|---|
| g_th | 35 | threshold in the corrected non-dimensional flux |
| coef | 0.023 | coefficient |
| exp | 0.8 | exponent of g |
| re_ref | 1000 | Reynolds reference |
| re_exp | -0.125 | Reynolds exponent |

All five are the correlation's published values, one set for every propellant. Changing any of them departs from the published correlation.

## Worked example

With ρp {1,800 kg/m³}, r0 = {10 mm/s}, D_h = {0.02 m} and μ = {8e-5 Pa·s}: the mass burning flux is {18 kg/(m²·s)} and Re0 = 4,500. At G = {500 kg/(m²·s)}, g ≈ 23.02, below the threshold: ε = 1. At G = {1,500 kg/(m²·s)}, g ≈ 69.05 and ε ≈ 1.2855.

## Limitations

- No range has been read from the paper, so none is published.
- It is fitted across composites and double-base propellants; no class restriction has been read out of the paper, which is not the same as the correlation applying everywhere.
- It needs r0 above zero at every station, so it cannot say anything where the burn law gives no rate.

## Citation

H. S. Mukunda and P. J. Paul, "Universal behaviour in erosive burning of solid propellants", Combustion and Flame, 1997. Not yet compared with the paper itself.

## Reading the results

ε is exactly 1 up to the threshold and rises gently past it. A prediction of "no erosive burning anywhere" means every station stayed below g_th for the whole burn, which is a statement about the correlation's threshold, not a guarantee.

## Why the methods disagree

M-MP has a threshold and M-LR and M-MA have none, so at low flux M-MP says nothing while the others say a little. At high flux the order depends on the propellant's properties, which M-MP does not read. Its published constants are an average: a propellant that erodes more or less than the average will disagree with it, and only firings tell which.

## Troubleshooting

- **"no erosive burning anywhere" in a narrow core**: check the burn law. A fast propellant has a high mass burning flux, which lowers g; that is the correlation working.
- **"the port hydraulic diameter must be above zero"**: a station has a closed port; check the grain geometry.
- **Missing μ**: enter it in Ombrant, or use the named estimate, marked as estimated.
`,
  'eb-method-ma': `# M-MA — Ma et al. (2020)

> Research only. This method's citation has not been checked against its source paper. Two open questions about its form are noted under Limitations.

## What it models

A heat-transfer balance: the heat the core flow delivers to the burning surface, reduced by the blowing of the surface gas, adds to the propellant's own burn rate the rate at which that heat can raise the solid to its surface temperature.

\`\`\`
r  = r0 + C · h
C  = (T_f - T_s) / (ρp · c_s · (T_s - T_i))
h  = h0 · B / (e^B - 1)      B = ρp · r · cp / h0
h0 = Nu · λ / D_h            λ = μ · cp / Pr
\`\`\`

The Nusselt number comes from the flow regime: a laminar developing-flow correlation below Re 2,300, Gnielinski's correlation with Haaland's friction factor above 4,000, and a blend between them. The turbulent part carries the property factor (T_f/T_s)^κ and the entrance term (D_h/L)^(2/3).

## When to use it, and when not

- Use it when you have good gas transport properties and want a model from physics with no erosive constant and no calibration firing.
- Confirm it with one erosive test before relying on it: it is very sensitive to surface roughness and to the property-ratio term.
- Do not use a non-zero roughness you have not measured.

## Required inputs

The burn law (a, n, p_ref), ρp and c*, as every method; then gas cp, viscosity μ, Prandtl number, flame temperature, surface temperature (a literature value for the class), the grain temperature at firing (defaulting to the burn law's conditioning temperature, else {298.15 K}), the solid's specific heat, and the surface roughness (0, smooth, by default: an absent roughness is an answer, not a gap). The port length L, the total grain length with gaps, comes from the design.

## Parameters

| Parameter | Default | Note |
|---|---|---|
| κ | 0.45 | the property-ratio exponent, from the paper's text |
| length_mode | port_length | the entrance term uses the port length |
| surface_roughness_override_m | none | roughness for this prediction only |

## Worked example

With ρp {1,750 kg/m³}, r0 = {7 mm/s}, D_h = {0.025 m}, L = {0.6 m}, cp {1,900 J/(kg·K)}, μ {8.5e-5 Pa·s}, Pr 0.72, T_f {2,900 K}, T_s {850 K}, T_i {298.15 K}, c_s {1,250 J/(kg·K)}, a smooth surface and κ = 0.45: at G = {800 kg/(m²·s)} the Reynolds number is about 235,000 (turbulent), Nu ≈ 691.2, h0 ≈ {6,202 W/(m²·K)} and ε ≈ 1.1013.

## Limitations

- No numerical range has been read from the paper, so none is published.
- It is only as good as the gas transport properties and the surface temperature behind it.
- Roughness is very strong: {100 µm} takes ε from about 1.35 to 2.49 at {pressure 6e6 -2} and {flux 2000}. Haaland's friction factor is outside its own range when roughness over D_h exceeds about 0.05.
- The paper applies the property factor (T_f/T_s)^κ although the wall cools the gas; whether it should is an open question (κ = 0 removes it).

## Citation

Ma and co-authors, an erosive burning model based on the heat-transfer equilibrium at the propellant surface, International Journal of Aerospace Engineering, 2020, open access. Not yet compared with the paper itself.

## Reading the results

ε follows the heat-transfer coefficient, so it rises with the flux and falls with a widening port. Compare a smooth prediction with one at a small roughness to see how much of the answer rests on a value you probably have not measured.

## Troubleshooting

- **ε jumps between two nearby designs**: the flow crossed the 2,300 to 4,000 Reynolds band where the correlation blends.
- **"the surface temperature must be above the grain temperature at firing"**: T_s or T_i is wrong, often a Celsius value entered as kelvin.
- **ε far above the other methods**: check the roughness first, then μ, cp and Pr units.
- **"the port length must be above zero"**: the design has no grain length; check the grains.
`,
  'eb-method-tl': `# M-TL — Threshold-linear (empirical)

> Research only. This method's citation has not been checked against a source paper: it has none. The form is a common first approximation, and its parameters are whatever your firings say.

## What it models

No erosion below a threshold mass flux, then a straight line above it:

\`\`\`
ε = 1 + k_G · (G - G_th)   when G > G_th
ε = 1                      otherwise
\`\`\`

## When to use it, and when not

- Use it once you have erosive firings of your own propellant: it is the simplest form that fits them.
- Do not use a set fitted to another propellant or another motor: it does not transfer.
- Do not extrapolate far beyond the mass fluxes the fit covered.

## Required inputs

Only what every method needs: the burn law (a, n, p_ref), ρp and c*. Its two parameters are not inputs of the propellant but results of a fit.

## Parameters — both fitted, neither optional

| Parameter | Unit | Plausible | Note |
|---|---|---|---|
| G_th | {kg/(m²·s)} | {100 kg/(m²·s)|bare} to {5,000 kg/(m²·s)|bare} | the threshold; no universal value exists |
| k_G | {m²·s/kg} | {0 m²·s/kg|bare} to {0.01 m²·s/kg|bare} | the slope above it; never negative |

Until both are fitted the method cannot run: the Checklist shows them missing, with the campaign that would fit them.

## How to get the parameters

1. Fit a and n first, from low-flux firings (REF-BATES-50).
2. Fire REF-EB-50-HI and REF-EB-50-MID from the same batch: two erosive firings at different mass fluxes, with head and aft pressure taps.
3. In Ketterly, open the motor that was fired, press Calibrate from tests… on the Burn page, and choose the firings. The fit returns G_th and k_G with the flux and pressure range they cover.
4. Send the fit to Ombrant and accept it there, so the propellant carries it.

## Worked example

With G_th = {300 kg/(m²·s)} and k_G = {0.001 m²·s/kg}: at G = {300 kg/(m²·s)|bare} the ratio is exactly 1; at G = {400 kg/(m²·s)|bare} it is 1.1; at any G below {300 kg/(m²·s)|bare} it is 1.

## Limitations

- A fitted set carries its own valid range, from the tests it was fitted to; the form establishes none.
- A straight line is a poor shape over a wide flux range.
- G_th = 0 with a positive slope gives some erosion at any flux, like a method without threshold.

## Citation

Empirical; no source paper. The form is the common first approximation, and the parameters are whatever the tests say.

## Reading the results

The stations above G_th burn faster in proportion to how far above it they are. Early in the burn, near the nozzle, is where that is largest; as the port opens, the flux and ε fall back.

## Why the methods disagree

M-TL describes your firings and nothing else; the other methods describe physics or other propellants. Inside the fitted range, trust M-TL over the correlations; outside it, none of them is evidence.

## Troubleshooting

- **Two inputs missing**: G_th and k_G have no published values. Fit them, or choose another method.
- **"the slope k_G must not be negative"**: erosion does not slow a propellant down; check the fit.
- **No erosion predicted**: the design's peak flux is below the fitted G_th.
`,
  'fields/model-constants': `# Model constants

The constants of each erosive method, where their values come from, and why four methods answer differently whether a prediction can run today.

## What they are

A constant is a number in a method's equation that is not a property of the propellant or of the flow. Some are published once for every propellant, some have a published default you can calibrate, some exist only as the result of fitting your own firings. Each method states, for each constant, a policy that decides what the Checklist says about it.

## The six policies

| Policy | Meaning | What the Checklist does |
|---|---|---|
| universal | one published value for every propellant | nothing to do |
| none | the method has no calibration constant | nothing to do |
| literature_default | a published default that can be calibrated | runs, with a caveat that it is not calibrated for this propellant |
| fit_only | no published value; only fitting gives it | missing until fitted |
| provisional | defined by a source nobody has read | the method computes nothing |
| computed_or_fitted | worked out from other inputs, or fitted | follows the inputs it is computed from |

So, today, with no firings of your own: M-MP runs (its constants are universal); M-LR runs once its properties are in, with β at its published default; M-MA runs once its properties are in (κ is part of its form); M-TL cannot run until G_th and k_G are fitted.

## M-LR: β and α

β, the blocking constant, is 53, the value the 1957 paper gives as reported in secondary sources; Ketterly treats 20 to 200 as plausible, its own sanity check rather than a literature range. α is computed from cp, μ, Pr, T_f, T_s, T_i, c_s and ρp, or fitted together with β from an erosive campaign when alpha_mode is specified.

## M-TL: G_th and k_G

Both fit only: no published value exists. G_th, the threshold mass flux, is plausible from {100 kg/(m²·s)|bare} to {5,000 kg/(m²·s)}; k_G, the slope above it, from {0 m²·s/kg|bare} to {0.01 m²·s/kg} and never negative.

## M-MP: its five

g_th 35, coef 0.023, exp 0.8, re_ref 1000 and re_exp -0.125: the correlation's published values, universal, not calibratable. Overriding any of them departs from the published correlation, and the prediction is then no longer Mukunda–Paul.

## M-MA: κ

κ = 0.45, the property-ratio exponent of the paper's own text, plausible from 0 to 1. It is part of the method's form, not a calibration constant. Whether the factor should apply at all when the wall cools the gas is an open question; κ = 0 removes it.

## How to get a calibration

1. Fit a and n from low-flux firings.
2. Fire at least two erosive reference motors at different mass fluxes, from the same batch, with head and aft taps recorded at 1,000 samples per second or faster.
3. In Ketterly, press Calibrate from tests… on the Burn page, with the fired motor on screen.
4. Validate against a firing that was not in the fit.
5. Send the result to Ombrant and accept it there.

## Common mistakes

- Fitting erosive constants on top of a burn law that was itself fitted from erosive firings.
- Using a calibration from one propellant or batch for another.
- Changing M-MP's constants to match one firing: fit M-TL or M-LR instead.
- Reading "Can predict" as "the answer is right".
`,
  'fields/computed-at-prediction': `# Computed at prediction

Six quantities the methods read that you never enter: Ketterly works them out at every station and every moment of the prediction, from the design and the propellant.

## G, the port mass flux

The mass of gas passing a station per second over the port area there, in {kg/(m²·s)}: everything that burned upstream of the station. It is zero at the head end and highest at the aft end. At the aft end, G ≈ P / (c* · Ap/At). Ketterly cautions above {700 kg/(m²·s)|2}{si:, about 1.0 lb/(in²·s)}.

## D_h, the hydraulic diameter

D_h = 4 · Ap / perimeter: the core diameter for a round core, smaller than the width for a star or a slot.

## P, the chamber pressure

From the burning area, the throat and the burn law: P = (Kn · ρp · a · c*)^(1/(1-n)) in SI, with the erosive prediction's burning area weighted by each station's ε.

## r0, the base burn rate

The propellant's own rate at the local pressure. Every ε is r/r0, so this is the denominator of the whole exercise.

## Re, the Reynolds number

Re = G · D_h / μ. M-MA switches its heat-transfer correlation at 2,300 and 4,000.

## L, the port length

The total grain length including the gaps between grains. Only M-MA reads it, through its entrance term (D_h/L)^(2/3).

## The head-to-aft pressure difference

The gas accelerates down the port, so the head end runs at a higher pressure than the aft end. In a narrow core it is a large fraction of the chamber pressure, and it is what the two taps of REF-EB-50-HI measure. Ketterly burns every station at the one chamber pressure of each moment, and reports the difference beside it, estimated from the aft mass flux as dp = G_aft² · (1 - x) / ρ, with ρ the gas density at chamber conditions and x the condensed-phase mass fraction. Compare it with the difference between your two taps: a measured difference well above the estimate says the flow, and the erosion, are stronger than the prediction assumes.

## Common mistakes

- Entering a mass flux by hand: it changes along the port and through the burn, so one number cannot stand for it.
- Reading the aft-end flux at the end of the burn instead of at ignition: the peak is at ignition.
- Taking the core width of a star as D_h.

## Figures

- F2: the base-rate reference motor REF-BATES-50, where G stays low.
- F3: REF-EB-50-HI, with the flux rising along the port.
- F7: the flux and every method's ε along REF-EB-50-HI at ignition.
- F8: ε against flux at {3 MPa|bare} and {6 MPa}, showing which methods have a threshold.

![Erosive ratio against port mass flux at {3 MPa|bare} and {6 MPa} for every method.](figures/F8-eps-against-flux.svg)
`,
  'fields/T_initial': `# Grain temperature at firing

T_initial, the grain's temperature at the moment of firing, in kelvin.

## What it is

A run condition, not a propellant property: it changes from test to test and from flight to flight. It is the temperature of the propellant before the flame reaches it.

## Why this model needs it

M-LR and M-MA heat the solid from T_initial to its surface temperature, and their erosive term goes as 1/(T_s - T_initial): a colder grain needs more heat to reach T_s, so the same flow raises the rate less.

## How to determine it

Best: a thermocouple on the case, or in a dummy grain conditioned with the motor, read just before firing. Next: the conditioning temperature, when the motor was held at it long enough. Without either, Ketterly uses the burn law's conditioning temperature, or {temp 298.15 -1}, and says so.

## Valid values

Physically above {0 K} and below the surface temperature; Ketterly takes {150 K|bare} to {400 K}, and {270 K|bare} to {315 K} is typical.

## Units

Kelvin inside Ketterly; entered and shown in the temperature unit of your unit choice.

## Where it is entered

In Ketterly, on the Burn page, Erosive burning, under the checklist: Grain temperature at firing, with "measured" ticked when it was measured rather than the conditioning temperature.

## How sensitive the result is

A {20 K|diff} change moves ε - 1 by about 3% for a typical composite.

## Example

A motor conditioned overnight in a {temp 283.15 -1} shed and fired at once: enter {temp 283.15 -1}{si: (283.15 K)}, not the {temp 298.15 -1} of the lab, and tick measured only when a thermocouple read it.

## Common mistakes

- Entering the ambient temperature of the firing day for a motor stored somewhere else.
- {si:Entering Celsius in a kelvin box: 20 K is refused.}{imperial:Entering Celsius in a Fahrenheit box: 20 °C typed as 20 °F is a grain 48 °F colder than it was.}
- Ticking measured for a temperature that was only set on a thermostat.

## Figures

None.
`,
};
