import { useStore } from 'zustand';
import { createDashboardStore, type DashboardState } from './dashboardStore';

/** The page's one store; main.tsx starts it (`start`) once the page is drawn. */
export const dashboardStore = createDashboardStore();

export function useDashboardStore(): DashboardState;
export function useDashboardStore<T>(selector: (state: DashboardState) => T): T;
export function useDashboardStore<T>(selector?: (state: DashboardState) => T): T | DashboardState {
  return useStore(dashboardStore, selector ?? ((state: DashboardState): T | DashboardState => state));
}
