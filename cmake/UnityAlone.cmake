# Sources that define a file-local name (a helper, an alias, a constant) that another source of the same
# library or test program also defines: in a unity build (VEXO_UNITY) they compile on their own.
# A new source that collides in a batch goes here (or gets a name of its own).
set(VEXO_UNITY_ALONE
)
