# Reads the STEP file named by KETTERLY_STEP_FILE with OpenCASCADE and prints
# what scripts/check-exports judges: the shape check, the count of solids, the
# edges bounding no second face, and the volume.
pload MODELING XDE
testreadstep $env(KETTERLY_STEP_FILE) s
puts "check: [checkshape s]"
puts "shapes: [nbshapes s]"
freebounds s 0.001
puts "free closed: [nbshapes s_c]"
puts "free open: [nbshapes s_o]"
puts "props: [vprops s]"
