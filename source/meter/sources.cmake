# The gain-reduction meter component.
