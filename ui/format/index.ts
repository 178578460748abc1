export { formatCount } from './count';
export { formatRaw } from './raw';
export { formatShare } from './share';
export { parseCalendarDate, formatDate, daysBeforeToday, clockTime, type DatePattern } from './dates';
export { truncateForDisplay, tooltipText, neutraliseControls, hasControls, DISPLAY_LIMIT } from './displayText';
export { toFrenchDate, readTypedDate, type TypedDate } from './frenchDate';
