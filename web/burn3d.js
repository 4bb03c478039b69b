// The Burn page's 3D burn-back: the motor cut in half along its length, burnt
// back to the chosen moment, meshed on the page from each grain's burn field.
'use strict';
