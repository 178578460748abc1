export { formatCount } from './count';
export { formatRaw } from './raw';
export { formatShare } from './share';
export { parseCalendarDate, formatDate, daysBeforeToday, type DatePattern } from './dates';
